// One extended command of a PTZ receiver, as a site lists them for a camera (code 1601) and the
// AUX command window shows them: the parameter range, the command text sent back with 1602, the
// caption of the list and a description. The same class serves the parser and the window.
#pragma once

#include <cstdint>
#include <string>

class CPtzAuxCommandItem {
public:
    // The widths of the three text fields of the wire form.
    static constexpr int32_t kCommandWidth = 40;
    static constexpr int32_t kCaptionWidth = 40;
    static constexpr int32_t kDescriptionWidth = 300;
    // Parameter maximum that means "no parameter".
    static constexpr int32_t kNoParameter = -1;

    CPtzAuxCommandItem() = default;
    CPtzAuxCommandItem(const CPtzAuxCommandItem&) = default;
    CPtzAuxCommandItem& operator=(const CPtzAuxCommandItem&) = default;
    virtual ~CPtzAuxCommandItem() = default;

    // -1: the command takes no parameter; 0: any value; n > 0: values 0..n.
    int32_t GetParamMax() const { return m_nParamMax; }
    const std::string& GetCommand() const { return m_strCommand; }
    const std::string& GetCaption() const { return m_strCaption; }
    const std::string& GetDescription() const { return m_strDescription; }
    // Above 0: the command shows a second parameter field.
    int32_t GetSecondParamFlag() const { return m_nSecondParam; }

    void Set(int32_t paramMax, const std::string& command, const std::string& caption,
             const std::string& description, int32_t secondParam) {
        m_nParamMax = paramMax;
        m_strCommand = command;
        m_strCaption = caption;
        m_strDescription = description;
        m_nSecondParam = secondParam;
    }

    int32_t GetCommandWidth() const { return kCommandWidth; }
    int32_t GetCaptionWidth() const { return kCaptionWidth; }
    int32_t GetDescriptionWidth() const { return kDescriptionWidth; }
    // The entry's size on the wire: the three text fields and two 32-bit numbers.
    static constexpr int32_t WireSize() { return kCommandWidth + kCaptionWidth + kDescriptionWidth + 8; }

private:
    int32_t m_nParamMax = kNoParameter;
    std::string m_strCommand;
    std::string m_strCaption;
    std::string m_strDescription;
    int32_t m_nSecondParam = 0;
};
static_assert(CPtzAuxCommandItem::WireSize() == 388);
