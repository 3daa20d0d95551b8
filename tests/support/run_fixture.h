#pragma once

#include <gtest/gtest.h>

#include "tests/support/http_test_server.h"
#include "tests/support/run_harness.h"
#include "tests/support/run_task_maker.h"

namespace fotorake
{

// An engine run against the in-process test server, with task 1 taking every picture type from anywhere;
// tests route the server and change the task for what they exercise.
class RunFixture : public ::testing::Test
{
protected:
    RunFixture() { run.tasks = {MakeRunTask(1)}; }

    HttpTestServer server;
    RunHarness run;
};

} // namespace fotorake
