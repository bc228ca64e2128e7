/*
 * Runs the linked GoogleTest tests with the engine's log quiet.
 */
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    pitlane::engine::LogSink::SetQuiet(true);
    return RUN_ALL_TESTS();
}
