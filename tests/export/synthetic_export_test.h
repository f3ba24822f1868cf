// The set-up that export tests over a synthetic project share: the test
// objects and the app services installed, a temporary folder for the
// movies, and the project, made with the size and colours the test gives.
#pragma once

#include "export_test_project.h"
#include "support/fake_app_services.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace kvtest {

class SyntheticExportTest : public ::testing::Test {
protected:
    SyntheticExportTest(int width, int height, std::vector<uint32_t> colours)
        : project(width, height, std::move(colours))
    {
    }

    ScopedTestObjects objects;
    FakeAppServices services;
    ScopedAppServices installed { services };
    TempDir dir;
    SyntheticProject project;
};

} // namespace kvtest
