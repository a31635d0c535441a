// Drawings for the DXF tests: DXF text written compactly, a small drawing of release 2000 with
// labels of every kind, and the steps a test takes with it (parse, copy a label as the module
// does, write); and a scratch folder for the tests that save files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "dxf/drawing.h"

namespace dxf::testing {

// DXF text from groups written "code value|code value|...", with padded codes and LF endings.
std::string dxfOf(std::string_view groups);

// A header and tables of release 2000 (GBK, $HANDSEED 40) with a block TAG holding a TEXT.
extern const std::string kHeader2000;
// Model space: a justified GBK TEXT, an MTEXT in two chunks with an extension dictionary, an
// embedded object (its group 10 is not the location) and extended data, a LINE; paper space:
// a TEXT.
extern const std::string kDrawing2000;

// The drawing of those bytes, named plan.dxf; null (and a failed expectation) when it does not
// read.
std::unique_ptr<Drawing> parse(const std::string& bytes);
const AcDbEntity* entityOf(const Drawing& drawing, std::uint64_t handle);
// Appends a copy of the entity with that handle, as the module's command does: clone, new
// text, new insertion point.
AcDbObjectId appendCopy(Drawing& drawing, std::uint64_t handle, const std::u16string& text,
                        AcGePoint3d at);
// The drawing's bytes as a save writes them.
std::string written(const Drawing& drawing);

// A scratch folder, removed with what it holds.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }
    // The names in the folder (UTF-8), sorted: what a save leaves behind shows here.
    std::string names() const;

  private:
    std::filesystem::path path_;
};

}  // namespace dxf::testing
