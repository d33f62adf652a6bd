#pragma once

// Projects on both storages for the sample operations: every case runs on a
// RAM project and on an HD project and must give the same samples.

#include "TestSupport.h"

#include "core/AppSettings.h"
#include "project/Project.h"

#include <string>

using namespace twr;

namespace twrtest {

class StorageTest : public EngineTest, public ::testing::WithParamInterface<std::int32_t> {
protected:
    std::int32_t Storage() const { return GetParam(); }

    // A project of the parameter's storage whose every track holds samples,
    // graphic data built, the current range set.
    ProjectPtr Filled(const Samples& samples, std::int32_t bits = 16, std::int32_t tracks = 1,
                      MarkedRange range = {0, 0, 0, 0}, const char* name = "TEST.HDP")
    {
        ProjectPtr project =
            MakeFilledProject({.storage = Storage(), .bits = bits, .tracks = tracks, .name = name}, samples);
        if (!project)
            return project;
        BuildGraphic(project.get());
        project->currentRange = range;
        return project;
    }

    static void BuildGraphic(Project* project);

    void SetUp() override
    {
        EngineTest::SetUp();
        m_savedSettings = gSettings;
    }
    void TearDown() override
    {
        gSettings = m_savedSettings;
        EngineTest::TearDown();
    }

private:
    AppSettings m_savedSettings{};
};

inline std::string StorageName(const ::testing::TestParamInfo<std::int32_t>& info)
{
    return info.param == kStorageRam ? "Ram" : "Hd";
}

} // namespace twrtest
