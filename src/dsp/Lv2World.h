#pragma once

// The lilv side of the plug-in host, shared by the catalog (Lv2Host.cpp) and
// the running instances (Lv2Plugin.cpp). User-interface thread only.

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <string_view>

namespace twr::lv2 {

// The loaded world (every bundle on the LV2 path), made on the first call.
LilvWorld* World();
// The installed plug-in with that URI, or null.
const LilvPlugin* FindLilvPlugin(std::string_view uri);
// The URI map every instance shares.
LV2_URID MapUri(const char* uri);
// The features every instance gets besides its options: URID map and
// unmap, the block-length promises and a log that stays silent.
const LV2_Feature* UridMapFeature();
const LV2_Feature* UridUnmapFeature();
const LV2_Feature* LogFeature();

// Frees the world and the URI map.
void ReleaseWorld();

} // namespace twr::lv2
