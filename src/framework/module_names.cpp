#include "module_names.h"

ModuleNames ModuleNamesFromPath(const std::wstring& modulePath)
{
    const std::size_t nameStart = modulePath.find_last_of(L"\\/:") + 1;  // npos + 1 is 0
    const std::size_t dot = modulePath.rfind(L'.');
    const std::size_t extensionStart =
        dot != std::wstring::npos && dot >= nameStart ? dot : modulePath.size();
    const std::wstring withoutExtension = modulePath.substr(0, extensionStart);
    return {withoutExtension.substr(nameStart), withoutExtension + L".HLP"};
}
