#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvane::gui {

// One element of an XML document, as a namespace-aware parser sees it.
struct XmlElement {
    std::wstring namespaceUri;
    std::wstring name;  // the local name, without a prefix
    std::map<std::wstring, std::wstring> attributes;
    std::wstring text;  // the text directly inside it, if any
};

// Every element in document order, read by the system's XML parser; nothing if the document is not
// well-formed.
std::optional<std::vector<XmlElement>> XmlElementsOf(std::span<const std::byte> document);

}  // namespace quorvane::gui
