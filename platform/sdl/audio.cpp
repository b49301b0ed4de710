/*
 * Plays sound effects and one looping music track through SDL_mixer, and stays silent when the
 * device cannot be opened. An effect is loaded at its first audible play and kept until
 * destruction. Music is driven by comparison: `setMusic` stores a path and a condition, and
 * `updateMusic` starts or stops the track when the wanted state differs from the playing one.
 */
#include "platform/sdl/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace kap::sdl {

MixerSound::MixerSound(Assets& assets, Console& console, std::function<bool()> enabled)
    : assets_(assets), console_(console), enabled_(std::move(enabled)) {}

// Playback halts before the music and chunks are freed, and they are freed before the mixer
// closes. If the device was not opened there is nothing to free, since loading happens behind the
// `open_` check.
MixerSound::~MixerSound() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerSound::open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        console_.print(std::string("Audio unavailable, playing silently: ") + SDL_GetError());
        return false;
    }
    // A short buffer (23 ms): clicks sound at once, and closing, which waits out a buffer or two, is quick.
    if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 512) != 0) {
        console_.print(std::string("Audio unavailable, playing silently: ") + Mix_GetError());
        // Balances the init above, as SDL counts them; a later call can then try again from the
        // start.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(16);
    open_ = true;
    return true;
}

// A failed load is stored as null, so a missing file is looked for and reported once.
Mix_Chunk* MixerSound::chunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    std::string file = assets_.resolve(path);
    if (file.empty()) console_.print("Sound " + path + ": file not found");
    else if (!(c = Mix_LoadWAV(file.c_str()))) console_.print("Sound " + path + ": " + Mix_GetError());
    chunks_[path] = c;
    return c;
}

void MixerSound::play(const std::string& path) {
    // Runs before the checks, so the request is recorded even when nothing will be heard.
    SoundPlayer::play(path);
    if (!open_ || (enabled_ && !enabled_())) return;
    if (Mix_Chunk* c = chunk(path)) Mix_PlayChannel(-1, c, 0);  // all channels busy: this one is dropped
}

void MixerSound::pauseAll() {
    if (open_) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    }
}

void MixerSound::resumeAll() {
    if (open_) {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

void MixerSound::setMusic(const std::string& path, std::function<bool()> on) {
    musicPath_ = path;
    musicOn_ = std::move(on);
}

void MixerSound::updateMusic() {
    const bool wanted = open_ && musicOn_ && musicOn_() && !musicFailed_;
    if (wanted == musicPlaying_) return;
    // The loaded track is kept, so switching music back on starts it again without reading the
    // file.
    if (!wanted) {
        Mix_HaltMusic();
        musicPlaying_ = false;
        return;
    }
    if (!music_) {
        const std::string file = assets_.resolve(musicPath_);
        if (file.empty()) console_.print("Music " + musicPath_ + ": file not found");
        else if (!(music_ = Mix_LoadMUS(file.c_str()))) console_.print("Music " + musicPath_ + ": " + Mix_GetError());
        if (!music_) {
            // Makes `wanted` false from the next call on; otherwise the load and its console line
            // would repeat every frame.
            musicFailed_ = true;
            return;
        }
    }
    if (Mix_PlayMusic(music_, -1) != 0) {
        console_.print("Music " + musicPath_ + ": " + Mix_GetError());
        musicFailed_ = true;
        return;
    }
    musicPlaying_ = true;
}

}  // namespace kap::sdl
