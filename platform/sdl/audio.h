#pragma once
// Sound effects through SDL_mixer, by asset path. Audio that cannot start leaves the game silent, never stopped.
#include <functional>
#include <string>
#include <unordered_map>

#include "runtime/runtime.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace kap::sdl {

class MixerSound : public SoundPlayer {
public:
    /// `enabled` is asked on every play (the profile's sound setting can change at any time).
    MixerSound(Assets& assets, Console& console, std::function<bool()> enabled);
    ~MixerSound() override;
    MixerSound(const MixerSound&) = delete;
    MixerSound& operator=(const MixerSound&) = delete;

    /// Opens the audio device; on failure prints one console line and stays silent.
    bool open();
    bool isOpen() const { return open_; }
    /// Records the request (as every sound player does) and plays it when sound is on.
    void play(const std::string& path) override;
    /// The app went to the background: every sound stops where it is, until `resumeAll`.
    void pauseAll();
    void resumeAll();
    /// The track looped while `on` says music is on; `updateMusic` follows the setting.
    void setMusic(const std::string& path, std::function<bool()> on);
    /// Starts or stops the track to match the music setting; the app calls it every frame.
    void updateMusic();
    bool musicPlaying() const { return musicPlaying_; }

private:
    Mix_Chunk* chunk(const std::string& path);
    Assets& assets_;
    Console& console_;
    std::function<bool()> enabled_;
    bool open_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: could not load, said once
    std::string musicPath_;
    std::function<bool()> musicOn_;
    Mix_Music* music_ = nullptr;
    bool musicFailed_ = false;  // said once; the game plays on without music
    bool musicPlaying_ = false;
};

}  // namespace kap::sdl
