// Test double of the pri conversion library. It "converts" a .pri file by
// writing its content as the .hpr beside it (the path less its last four
// characters + ".hpr"). A file whose content begins with "FAIL:" is refused
// with the rest of its first line as the reason; so is a path that does not
// end in ".pri".
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::u16string g_error;

int fail(const std::u16string& reason, const char16_t** errorText)
{
    g_error = reason;
    if (errorText)
        *errorText = g_error.c_str();
    return 0;
}

std::u16string widen(const std::string& s)
{
    return std::u16string(s.begin(), s.end()); // the reasons are ASCII
}

} // namespace

extern "C" __attribute__((visibility("default"))) int DbKey_ConvertPri2Hpr_v2_1(const char16_t* priFile,
                                                                                const char16_t** errorText)
{
    if (!priFile)
        return fail(u"No file given.", errorText);
    const std::u16string path(priFile);
    if (path.size() < 4 || path.substr(path.size() - 4) != u".pri")
        return fail(u"Not a pri file: " + path, errorText);
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in)
        return fail(u"Cannot read " + path, errorText);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (content.rfind("FAIL:", 0) == 0) {
        const std::string reason = content.substr(5, content.find('\n') == std::string::npos
                                                         ? std::string::npos
                                                         : content.find('\n') - 5);
        return fail(widen(reason), errorText);
    }
    const std::u16string target = path.substr(0, path.size() - 4) + u".hpr";
    std::ofstream out(std::filesystem::path(target), std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out)
        return fail(u"Cannot write " + target, errorText);
    return 1;
}
