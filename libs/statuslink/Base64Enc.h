// Base64 (the standard alphabet with "=" padding, no line breaks) of a text's bytes, as AUTH LOGIN
// sends the mail account.
#pragma once

#include <string>
#include <string_view>

class CBase64Enc {
public:
    CBase64Enc() = default;
    explicit CBase64Enc(std::string_view text) { Encode(text); }
    virtual ~CBase64Enc() = default;

    // Replaces the result by the encoding of the text.
    void Encode(std::string_view text);
    const std::string& GetResult() const { return m_result; }

private:
    std::string m_result;
};
