// A drawing dropped onto the page, written to disk as it comes: into a temporary file of its own
// in the target folder (made anew, never an existing one), then given its name there without
// replacing anything. POSIX systems: upload_file_posix.cpp (O_EXCL, renameat2 with
// RENAME_NOREPLACE, else link and unlink); Windows: upload_file_win32.cpp (CREATE_NEW, MoveFileExW
// without MOVEFILE_REPLACE_EXISTING).
//
// Until keep() names it, the temporary is removed when the UploadFile goes (a cut or refused
// upload leaves nothing behind). Move-only: the temporary has one owner.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "standin/result.h"

namespace tvrhost {

class UploadFile {
  public:
    // A new temporary file in `folder`, or why none can be made there.
    static standin::Result<UploadFile> create(const std::filesystem::path& folder);
    UploadFile(UploadFile&&) noexcept;
    UploadFile& operator=(UploadFile&&) noexcept;
    ~UploadFile();

    standin::Result<void> write(std::string_view bytes);
    // Puts the file on disk and names it: NAME.dxf in the folder, else "NAME (2).dxf" and on
    // (upload_name.h), the first name that no file has; `name` is a checked one. The path it
    // got, or why it could not be kept (the temporary is removed).
    standin::Result<std::filesystem::path> keep(const std::string& name);

    struct Impl;

  private:
    explicit UploadFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tvrhost
