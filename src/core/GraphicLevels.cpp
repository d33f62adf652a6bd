/*
 * Builds the chain from track to level 1 to level 2 through the graphic pointers, with each level
 * holding a kGraphicReduction-th of the values of the one above. graphicLevel numbers are set only
 * when both levels exist.
 */
#include "core/GraphicLevels.h"

namespace twr {

bool AddGraphicLevels(SampleInfo* track, SampleParams params, const char* fileName, BlockFileOpen open)
{
    params.length /= kGraphicReduction;
    SampleInfo* level1 = CreateSample(params, fileName, open);
    if (!level1)
        return false;
    track->graphic = level1;
    params.length /= kGraphicReduction;
    // Level 2 is always in memory and has no file name, whatever storage level 1 used.
    params.storage = kStorageRam;
    SampleInfo* level2 = CreateSample(params, nullptr);
    if (!level2)
        return false;
    level1->graphic = level2;
    track->graphicLevel = 0;
    level1->graphicLevel = 1;
    level2->graphicLevel = 2;
    return true;
}

} // namespace twr
