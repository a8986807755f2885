#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// How a displayed amount counts up to its target: add m_step every m_interval seconds
// (every frame when m_interval is 0), m_total_time in all; the last step shows the target exactly.
struct UpdaterConfig {
    float m_total_time = 0.0f;
    float m_interval = 0.0f;
    int m_step = 0;
};

// Static helpers shared by every screen.
class Util {
public:
    // Decimal, "-" for negatives, no grouping.
    static std::string int2Str(long long v);
    // Pieces between delimiters; adjacent delimiters give an empty piece, a trailing one gives none.
    static std::vector<std::string> split(const std::string& s, char d);
    // "m:ss" of the whole seconds.
    static std::string formatTime(float seconds);
    // The count-up plan for a change of delta; none when delta <= 0.
    static std::optional<UpdaterConfig> getUpdateDuration(long long delta);
    // Wall-clock seconds since the epoch, through the engine's clock.
    static int getCurrentSystemTick();

    // Sounds are named without extension ("music/tap"); the wrappers add ".ogg". Volumes, not these
    // wrappers, carry the player's sound settings, so a muted game still plays at volume 0.
    static unsigned int playEffect(const std::string& name, bool loop = false);
    static void playBackgroudMusic(const std::string& name, bool loop = true);
    static void unloadEffect(const std::string& name);
    static void stopEffect(unsigned int id);

    // The game's one random source (lrand48 semantics, process-wide).
    static void seedRandom(long seed);
    static long nextRandom();
    // The next value modulo n (0 when n is 0).
    static std::size_t randomIndex(std::size_t n);
    // The next value modulo 100.
    static int percentRoll();

    // A round's generators (defined with the round): a random order of the 75 balls, and the 25
    // numbers of a new card in cell-index order (column c holds five of 15c+1 .. 15c+15).
    static std::vector<int> randBalls();
    static std::vector<int> randACard();
};
