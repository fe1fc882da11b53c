// Checks of the Windows DLL as a Windows host sees it, run under Wine: the record read through
// GetProcAddress field by field, and the version resource read back through the version API.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Both counters are changed only by check(); failed decides the exit status at the end of main.
int passed = 0;
int failed = 0;

void check(bool holds, const char* what) {
    std::printf("%s: %s\n", holds ? "ok" : "FAILED", what);
    (holds ? passed : failed) += 1;
}

// Copying the bytes avoids reading through a cast pointer, so the record needs no declared type
// here and no particular alignment. T must be trivially copyable, and offset plus sizeof(T) must
// stay inside the record.
template <typename T>
T fieldAt(const void* record, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

// Looks in the string table for language 0409 (US English) and code page 04b0 (Unicode). A missing
// entry gives an empty string, so the caller's comparison fails as an ordinary check. The found
// text lies inside info, hence the copy.
std::wstring versionString(const std::vector<unsigned char>& info, const wchar_t* name) {
    std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || !value) return L"";
    return std::wstring(static_cast<const wchar_t*>(value));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: windows_checks PATH-TO-Quelmara.dll\n");
        return 2;
    }
    // A path from the build system is the Unix side's; Wine sees the Unix root as drive Z:.
    std::string path = argv[1];
    // For example, /build/Quelmara.dll becomes Z:\build\Quelmara.dll; a path that does not start
    // with a slash is passed on unchanged.
    if (!path.empty() && path.front() == '/') {
        path = "Z:" + path;
        for (char& c : path) c = c == '/' ? '\\' : c;
    }
    HMODULE library = LoadLibraryA(path.c_str());
    check(library != nullptr, "LoadLibrary opens the DLL");
    // Without a module there is nothing to look up, so this ends without the summary line.
    if (!library) return 1;

    // This symbol is data, so the address returned is that of the record itself, not of a function
    // to call.
    const void* record = reinterpret_cast<const void*>(GetProcAddress(library, "exports"));
    const void* getPlugin = reinterpret_cast<const void*>(GetProcAddress(library, "getPlugin"));
    const void* deleteMe = reinterpret_cast<const void*>(GetProcAddress(library, "deleteMe"));
    check(record && getPlugin && deleteMe, "exports, getPlugin and deleteMe are exported");
    if (record) {
        // The offsets assume 8-byte pointers: two 32-bit integers fill bytes 0 to 7, four text
        // pointers start at 8, 16, 24 and 32, two more integers fill 40 to 47, and the function
        // pointers follow at 48 and 56.
        check(fieldAt<std::int32_t>(record, 0) == 95, "SDK build number 95 at offset 0");
        check(fieldAt<std::int32_t>(record, 4) == 0, "zero alignment at offset 4");
        const char* source = fieldAt<const char*>(record, 8);
        check(source && std::strstr(source, "Quelmara.cpp") != nullptr, "source file at offset 8");
        check(std::strcmp(fieldAt<const char*>(record, 16), "Quelmara") == 0, "class name at offset 16");
        check(std::strcmp(fieldAt<const char*>(record, 24), "Quelmara") == 0, "display name at offset 24");
        check(std::strcmp(fieldAt<const char*>(record, 32), "1.0.0.289") == 0, "version text at offset 32");
        check(fieldAt<std::int32_t>(record, 40) == 1, "plugin type 1 at offset 40");
        check(fieldAt<std::int32_t>(record, 44) == 0, "zero alignment at offset 44");
        // The pointer in the record must equal the address found by name, so both routes reach the
        // same function.
        check(fieldAt<const void*>(record, 48) == getPlugin, "getPlugin at offset 48");
        check(fieldAt<const void*>(record, 56) == deleteMe, "deleteMe at offset 56");
    }

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<unsigned char> info(size);
    // A size of 0 means no version data was found; the && then skips the read into the empty
    // buffer.
    check(size > 0 && GetFileVersionInfoA(path.c_str(), 0, size, info.data()), "the DLL has a version resource");
    if (size > 0) {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The root block holds the binary version numbers. fixed points into info, so info must
        // outlive it.
        const bool found = VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed;
        // Each half packs two 16-bit numbers, the higher first: 0x00010000 is 1.0 and 289 is
        // 0.289.
        check(found && fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 289, "file version 1.0.0.289");
        check(found && fixed->dwProductVersionMS == 0x00010000 && fixed->dwProductVersionLS == 289,
              "product version 1.0.0.289");
        check(versionString(info, L"FileVersion") == L"1.0.0.289", "FileVersion text 1.0.0.289");
        check(versionString(info, L"ProductVersion") == L"1.0.0.289", "ProductVersion text 1.0.0.289");
        check(versionString(info, L"InternalName") == L"Quelmara.dll", "InternalName Quelmara.dll");
        check(versionString(info, L"OriginalFilename") == L"Quelmara.dll", "OriginalFilename Quelmara.dll");
    }
    // The record and its texts live in the module, so it is released only after the last read of
    // them.
    FreeLibrary(library);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
