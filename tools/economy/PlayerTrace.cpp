/*
 * Turns a player's trace or a sweep point into text and back, so that a worker process can hand
 * its results to the parent. Each record is a stream of tokens split by whitespace, with tag words
 * between the sections; the reading side walks the sections in the same order as the writing side
 * and returns false at the first tag that does not match. A field added, removed or moved on one
 * side must change the same way on the other. The checkpoint rule for sampling the wallet is here
 * too.
 */
#include "PlayerTrace.h"

#include <istream>
#include <ostream>

namespace economy {
namespace {

// The count goes ahead of the samples so that readSamples knows how many groups of seven numbers
// follow; an empty list is just the tag and 0.
void writeSamples(std::ostream& out, const char* tag, const std::vector<Sample>& samples) {
    out << tag << ' ' << samples.size();
    for (const Sample& s : samples) {
        out << ' ' << s.index << ' ' << s.coins << ' ' << s.credits << ' ' << s.xp << ' ' << s.level << ' '
            << s.bestStage << ' ' << s.outOfCredits;
    }
    out << '\n';
}

bool readSamples(std::istream& in, const char* tag, std::vector<Sample>& samples) {
    std::string word;
    std::size_t count = 0;
    if (!(in >> word >> count) || word != tag) {
        return false;
    }
    samples.resize(count);
    for (Sample& s : samples) {
        in >> s.index >> s.coins >> s.credits >> s.xp >> s.level >> s.bestStage >> s.outOfCredits;
    }
    // A failed read leaves the stream failed, so this one check covers the numbers of the whole
    // loop.
    return static_cast<bool>(in);
}

// Keys are written bare, so a key must be one non-empty word: a space inside it would shift every
// token after it when read back.
void writeCounts(std::ostream& out, const char* tag, const std::map<std::string, int64_t>& counts) {
    out << tag << ' ' << counts.size();
    for (const auto& [key, count] : counts) {
        out << ' ' << key << ' ' << count;
    }
    out << '\n';
}

bool readCounts(std::istream& in, const char* tag, std::map<std::string, int64_t>& counts) {
    std::string word;
    std::size_t size = 0;
    if (!(in >> word >> size) || word != tag) {
        return false;
    }
    for (std::size_t i = 0; i < size; ++i) {
        std::string key;
        int64_t count = 0;
        in >> key >> count;
        counts[key] = count;
    }
    return static_cast<bool>(in);
}

}  // namespace

// Every round to 20, then 25, 30 to 100, then 125, 150 to 1000, then 1100, 1200 and so on. Round 0
// and negative rounds are no checkpoints.
bool isRoundCheckpoint(int64_t round) {
    if (round <= 20) {
        return round >= 1;
    }
    if (round <= 100) {
        return round % 5 == 0;
    }
    if (round <= 1000) {
        return round % 25 == 0;
    }
    return round % 100 == 0;
}

void PlayerTrace::write(std::ostream& out) const {
    // The policy name is read back as one token, so like the map keys it must hold no space.
    out << "player " << player << ' ' << policy << ' ' << rounds << ' ' << days << ' ' << roundsToLevel10
        << ' ' << roundsToStage5 << ' ' << (negativeBalance ? 1 : 0) << ' ' << highestLevel << ' '
        << dailyGames << ' ' << poolsWon << ' ' << poolsExpired << ' ' << itemsFound << ' ' << itemsBought
        << ' ' << timeBought << ' ' << ballsMissed << '\n';
    out << "ledger";
    for (int64_t v : ledger.start) {
        out << ' ' << v;
    }
    for (int64_t v : ledger.end) {
        out << ' ' << v;
    }
    for (const auto& row : ledger.flows) {
        for (int64_t v : row) {
            out << ' ' << v;
        }
    }
    out << "\nstages";
    for (const StageTally& t : stages) {
        out << ' ' << t.rounds << ' ' << t.cards << ' ' << t.bingos << ' ' << t.creditsSpent << ' '
            << t.creditsWon << ' ' << t.coinsWon;
    }
    out << '\n';
    writeSamples(out, "rounds", roundSamples);
    writeSamples(out, "days", daySamples);
    // One line for each stage, also for a stage without draws, because read() expects exactly
    // kStages of them.
    for (const auto& chest : chests) {
        writeCounts(out, "chest", chest);
    }
    writeCounts(out, "dealt", dailyDealt);
    writeCounts(out, "won", dailyWon);
    // The closing word lets read() tell a complete trace from one cut off in its last section.
    out << "end\n";
}

// Fills the trace as it goes, so after false it may be half filled and should be dropped. The
// counts are stored into the maps as they stand there, so the caller passes a fresh trace.
bool PlayerTrace::read(std::istream& in, PlayerTrace& t) {
    std::string word;
    int negative = 0;
    if (!(in >> word) || word != "player") {
        return false;
    }
    in >> t.player >> t.policy >> t.rounds >> t.days >> t.roundsToLevel10 >> t.roundsToStage5 >> negative >>
        t.highestLevel >> t.dailyGames >> t.poolsWon >> t.poolsExpired >> t.itemsFound >> t.itemsBought >>
        t.timeBought >> t.ballsMissed;
    t.negativeBalance = negative != 0;
    // The numbers before this are not checked one by one: if one failed, the stream stays failed
    // and this read of the tag fails too.
    if (!(in >> word) || word != "ledger") {
        return false;
    }
    for (int64_t& v : t.ledger.start) {
        in >> v;
    }
    for (int64_t& v : t.ledger.end) {
        in >> v;
    }
    for (auto& row : t.ledger.flows) {
        for (int64_t& v : row) {
            in >> v;
        }
    }
    if (!(in >> word) || word != "stages") {
        return false;
    }
    for (StageTally& s : t.stages) {
        in >> s.rounds >> s.cards >> s.bingos >> s.creditsSpent >> s.creditsWon >> s.coinsWon;
    }
    if (!readSamples(in, "rounds", t.roundSamples) || !readSamples(in, "days", t.daySamples)) {
        return false;
    }
    for (auto& chest : t.chests) {
        if (!readCounts(in, "chest", chest)) {
            return false;
        }
    }
    if (!readCounts(in, "dealt", t.dailyDealt) || !readCounts(in, "won", t.dailyWon)) {
        return false;
    }
    return static_cast<bool>(in >> word) && word == "end";
}

void SweepPoint::write(std::ostream& out) const {
    out << "sweep " << blockPercent << ' ' << rounds << ' ' << cards << ' ' << bingos << '\n';
}

bool SweepPoint::read(std::istream& in, SweepPoint& p) {
    std::string word;
    if (!(in >> word) || word != "sweep") {
        return false;
    }
    in >> p.blockPercent >> p.rounds >> p.cards >> p.bingos;
    return static_cast<bool>(in);
}

}  // namespace economy
