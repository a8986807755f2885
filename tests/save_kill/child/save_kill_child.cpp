// Books results into the save store in `folder` until it is killed: save_kill_child FOLDER [--init]
// With --init it only writes a new player's records and exits. Otherwise it writes "R" to its standard
// output once the store is open and then books result after result (the k-th booking being
// KillRoundResult::result(k), k read from the stored XP), for at most 30 s, writing "B" as each
// booking begins and "D" once it has returned (the test times its kills from these).
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "data/DataCenterEx.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "persist/DataSync.h"
#include "results/ResultBooking.h"
#include "support/KillRoundResult.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: save_kill_child FOLDER [--init]\n");
        return 2;
    }
    engine::setLogSink([](const std::string&) {});
    if (!engine::Settings::shared().open(argv[1])) {
        std::fprintf(stderr, "cannot open the store in %s\n", argv[1]);
        return 1;
    }
    DataSync sync(KillRoundResult::kIdentifier);
    DataCenterEx center(&sync);
    if (argc > 2) {
        return 0;
    }
    if (write(STDOUT_FILENO, "R", 1) != 1) {
        return 1;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (write(STDOUT_FILENO, "B", 1) != 1) {
            return 1;
        }
        ResultBooking::book(center, KillRoundResult::result(center.getXpCount()));
        if (write(STDOUT_FILENO, "D", 1) != 1) {
            return 1;
        }
    }
    return 0;
}
