#include <zebplatform/guid.h>

namespace zeb {
namespace {

constexpr std::wstring_view kPattern = L"xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";

int hexValue(wchar_t digit) {
  if (digit >= L'0' && digit <= L'9') return digit - L'0';
  if (digit >= L'a' && digit <= L'f') return digit - L'a' + 10;
  if (digit >= L'A' && digit <= L'F') return digit - L'A' + 10;
  return -1;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

KvoUtils::Guid::Guid(std::wstring_view text) {
  if (text.starts_with(L'{') && text.ends_with(L'}')) text = text.substr(1, text.size() - 2);
  if (text.size() != kPattern.size()) return;

  Guid parsed;
  size_t digits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (kPattern[i] == L'-') {
      if (text[i] != L'-') return;
      continue;
    }
    const int value = hexValue(text[i]);
    if (value < 0) return;
    uint8_t& byte = parsed.bytes[digits++ / 2];
    byte = static_cast<uint8_t>(byte << 4 | value);
  }
  *this = parsed;
}
