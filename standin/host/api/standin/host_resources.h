// Counts of what the host has handed out and not yet been given back: selection sets
// (acedSSGet / acedSSFree), result-buffer nodes (acutBuildList / acutRelRb) and text buffers
// (AcDbText::textString, AcDbMText::contents / acutDelBuffer). Process-wide; tests compare
// them before and after a call to prove that the caller released everything.
#pragma once

namespace standin {

int liveSelectionSets();
int liveResultBuffers();
int liveTextBuffers();

}  // namespace standin
