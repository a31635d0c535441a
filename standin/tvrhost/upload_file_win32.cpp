/*
 * Writes bytes to a new, unshared temporary file and moves it to the first free numbered name. The
 * open handle governs the order of steps: it shares nothing, so it must be closed before the file
 * can be moved or deleted, in keep() as well as in ~Impl. create() comes first, then write() as
 * often as needed, then keep() once, after which there is no handle to write to.
 */
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "standin/path_text.h"
#include "standin/unique_handle.h"
#include "standin/windows_text.h"
#include "upload_file.h"
#include "upload_name.h"

namespace tvrhost {

namespace fs = std::filesystem;

namespace {

// How many names keep() tries before it gives up: NAME.dxf to "NAME (100).dxf".
constexpr int kNamesTried = 100;

std::string lastError() { return standin::windowsErrorText(GetLastError()); }

}  // namespace

struct UploadFile::Impl {
    fs::path folder;
    fs::path temporary;
    standin::UniqueHandle file;

    ~Impl() {
        // Members are destroyed only after this body, so without this line the handle would still
        // be open and DeleteFileW would fail with a sharing violation.
        file = standin::UniqueHandle();
        if (!temporary.empty()) DeleteFileW(temporary.c_str());
    }
};

standin::Result<UploadFile> UploadFile::create(const fs::path& folder) {
    auto impl = std::make_unique<Impl>();
    impl->folder = folder;
    std::random_device random;
    for (int attempt = 0; attempt < kNamesTried; ++attempt) {
        wchar_t name[48];
        // The size counts wide characters, not bytes: 48, of which the name takes 37 and its
        // terminator one.
        std::swprintf(name, sizeof name / sizeof name[0], L".tvrhost-upload-%08x%08x.part",
                      random(), random());
        fs::path path = folder / name;
        // No other process may open it meanwhile; CREATE_NEW never opens an existing file.
        impl->file = standin::UniqueHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (impl->file) {
            impl->temporary = std::move(path);
            return UploadFile(std::move(impl));
        }
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return standin::Failure{"cannot write into " + standin::utf8Of(folder) + ": " + lastError()};
}

UploadFile::UploadFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
UploadFile::UploadFile(UploadFile&&) noexcept = default;
UploadFile& UploadFile::operator=(UploadFile&&) noexcept = default;
UploadFile::~UploadFile() = default;

standin::Result<void> UploadFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit length, so the size is capped before the cast: 3 GiB goes out
        // in pieces of at most 1 GiB, while an uncapped 4 GiB would become 0.
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
        DWORD written = 0;
        if (!WriteFile(impl_->file.get(), bytes.data(), piece, &written, nullptr) || written == 0) {
            return standin::Failure{"cannot write the file: " + lastError()};
        }
        bytes.remove_prefix(written);
    }
    return {};
}

standin::Result<fs::path> UploadFile::keep(const std::string& name) {
    if (!FlushFileBuffers(impl_->file.get())) {
        return standin::Failure{"cannot write the file: " + lastError()};
    }
    impl_->file = standin::UniqueHandle();
    for (int n = 1; n <= kNamesTried; ++n) {
        fs::path target = impl_->folder / standin::pathFromUtf8(numberedName(name, n));
        // Without MOVEFILE_REPLACE_EXISTING an existing name is never replaced.
        if (MoveFileExW(impl_->temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
            impl_->temporary.clear();
            return target;
        }
        // Saved at once, since building the message below could change it. Either code tested here
        // means a taken name and leads to the next number; another error ends the search.
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
            return standin::Failure{"cannot name the file " + standin::utf8Of(target) + ": " +
                                    standin::windowsErrorText(error)};
        }
    }
    return standin::Failure{"the names " + name + " to " + numberedName(name, kNamesTried) +
                            " are all taken"};
}

}  // namespace tvrhost
