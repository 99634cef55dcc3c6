// Decodes standard Base64: characters outside the alphabet (other than "=") are skipped, "=" ends
// the data, and the result holds exactly the encoded bytes.
#pragma once

#include <string>
#include <string_view>

class CBase64Dec {
public:
    CBase64Dec() = default;
    explicit CBase64Dec(std::string_view text) { Decode(text); }
    virtual ~CBase64Dec() = default;

    void Decode(std::string_view text);
    const std::string& GetResult() const { return m_result; }

private:
    std::string m_result;
};
