/*
 * Builds the graphic data of a whole project, from 0 to its length, for StorageTest.
 */
#include "DspFixture.h"

#include "edit/SamplePrimitives.h"

using namespace twr;

namespace twrtest {

void StorageTest::BuildGraphic(Project* project)
{
    BuildProjectGraphic(project, 0, project->length);
}

} // namespace twrtest
