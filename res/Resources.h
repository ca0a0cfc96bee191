#pragma once
// Makes the panel's pictures (":/bitmaps/…", ":/icons/…") available. They live in a static
// library, so whoever loads one calls this first; calling it again does nothing.

namespace korva {

void InitResources();

}  // namespace korva
