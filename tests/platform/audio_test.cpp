// Sound through SDL_mixer: plays by path when the profile's sound is on, stays silent when it is off, and a
// device or file that fails is reported and never stops the game.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>

#include "platform/sdl/audio.h"

namespace kap::test {
namespace {

// Runs the real mixer on SDL's dummy driver, so no sound device is needed. Tests flip soundOn
// while the mixer is in use.
class MixerSoundTest : public ::testing::Test {
protected:
    Console console;
    Assets assets{console};
    bool soundOn = true;
    void SetUp() override {
        assets.addRoot(KAP_GENERATED_ASSETS);
        // Has to be set before open(), when SDL picks its driver.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

TEST_F(MixerSoundTest, PlaysWhenSoundIsOnAndOnlyRecordsWhenOff) {
    // The lambda is asked at play time, so changing soundOn takes effect without making a new
    // object.
    sdl::MixerSound sound(assets, console, [this] { return soundOn; });
    ASSERT_TRUE(sound.open()) << (console.lines().empty() ? "" : console.lines().back());
    soundOn = false;
    sound.play("audio/sfx/menu_click.wav");
    // -1 asks for the number of channels playing. The muted sound takes none, yet played() lists
    // it.
    EXPECT_EQ(Mix_Playing(-1), 0);
    soundOn = true;
    sound.play("audio/sfx/cash_register.wav");
    EXPECT_EQ(Mix_Playing(-1), 1);
    sound.play("audio/sfx/none.wav");
    sound.play("audio/sfx/none.wav");
    EXPECT_EQ(sound.played(), (std::vector<std::string>{"audio/sfx/menu_click.wav", "audio/sfx/cash_register.wav",
                                                        "audio/sfx/none.wav", "audio/sfx/none.wav"}));
    // The missing file is recorded at each play but reported once.
    EXPECT_EQ(console.lines(), std::vector<std::string>{"Sound audio/sfx/none.wav: file not found"});
}

TEST_F(MixerSoundTest, MusicLoopsWhileTheOptionIsOnAndStopsWhenItGoesOff) {
    bool musicOn = false;
    sdl::MixerSound sound(assets, console, [this] { return soundOn; });
    ASSERT_TRUE(sound.open());
    // Setting the track starts nothing; updateMusic compares the option with what is playing and
    // starts or stops it.
    sound.setMusic("audio/music/theme.wav", [&musicOn] { return musicOn; });
    sound.updateMusic();
    EXPECT_FALSE(sound.musicPlaying());
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    musicOn = true;
    sound.updateMusic();
    EXPECT_TRUE(sound.musicPlaying());
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    musicOn = false;
    sound.updateMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    musicOn = true;  // and back on: the same track again
    sound.updateMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // The streamed part is evaluated only on failure, when there is a line for front() to return.
    EXPECT_TRUE(console.lines().empty()) << console.lines().front();
}

TEST_F(MixerSoundTest, AMissingTrackIsSaidOnceAndTheGamePlaysOnWithoutMusic) {
    sdl::MixerSound sound(assets, console, [] { return true; });
    ASSERT_TRUE(sound.open());
    sound.setMusic("audio/music/none.wav", [] { return true; });
    // Repeated as a game loop would, to show that the failed load is not reported at each update.
    for (int i = 0; i < 3; ++i) sound.updateMusic();
    EXPECT_FALSE(sound.musicPlaying());
    EXPECT_EQ(console.lines(), std::vector<std::string>{"Music audio/music/none.wav: file not found"});
}

TEST_F(MixerSoundTest, ADeviceThatCannotOpenLeavesTheGameSilent) {
    // Replaces the driver chosen in SetUp with one SDL cannot find, which makes open() fail.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    sdl::MixerSound sound(assets, console, [] { return true; });
    EXPECT_FALSE(sound.open());
    sound.play("audio/sfx/menu_click.wav");
    EXPECT_EQ(sound.played(), std::vector<std::string>{"audio/sfx/menu_click.wav"});
    ASSERT_EQ(console.lines().size(), 1u);
    // Only the beginning is fixed; the rest is the reason for the failure.
    EXPECT_EQ(console.lines()[0].rfind("Audio unavailable, playing silently: ", 0), 0u) << console.lines()[0];
    // The environment belongs to the whole process, so the working driver is put back for whatever
    // runs next.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace kap::test
