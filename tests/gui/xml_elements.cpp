/*
 * Turns an XML byte buffer into a flat, document-order list of elements using XmlLite, whose
 * factory is looked up at run time. The bytes are copied into a movable global memory block, which
 * a COM stream wraps and the reader reads. Released frees the reader and the stream when the
 * function returns. A stack of indices into the result tracks the open elements, so text goes to
 * the innermost one. A failure to load the factory, set up the reader or read the document gives
 * nullopt.
 */
#include "xml_elements.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>

#include <objbase.h>
#include <xmllite.h>

namespace quorvane::gui {
namespace {

// MinGW has no import library for xmllite.dll: its factory is looked up.
using CreateReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// Calls Release on the held interface at scope end, so an early return still frees what was
// created.
template <class Interface> struct Released {
    Interface* p = nullptr;
    ~Released()
    {
        if (p != nullptr) p->Release();
    }
};

std::wstring Text(const WCHAR* text, UINT length)
{
    // XmlLite hands back a pointer and a length, so the length bounds the copy instead of a
    // terminating null.
    return std::wstring(text, length);
}

}  // namespace

std::optional<std::vector<XmlElement>> XmlElementsOf(std::span<const std::byte> document)
{
    const HMODULE library = ::LoadLibraryA("xmllite.dll");
    // Through void(*)(): a cast between unrelated function types draws a warning.
    const auto create = library != nullptr ? reinterpret_cast<CreateReader>(reinterpret_cast<void (*)()>(
                                                 ::GetProcAddress(library, "CreateXmlReader")))
                                           : nullptr;
    Released<IXmlReader> reader;
    Released<IStream> stream;
    if (create == nullptr ||
        FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void**>(&reader.p), nullptr)))
        return std::nullopt;
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, document.size());
    std::memcpy(::GlobalLock(memory), document.data(), document.size());
    ::GlobalUnlock(memory);
    // TRUE makes the stream free the global block when the stream is released.
    if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, &stream.p)) || FAILED(reader.p->SetInput(stream.p)))
        return std::nullopt;

    std::vector<XmlElement> elements;
    std::vector<std::size_t> open;  // the elements the reader is inside, by index
    XmlNodeType node{};
    HRESULT result = S_OK;
    // Read gives S_OK for each node and S_FALSE after the last one; any other value ends the loop.
    while ((result = reader.p->Read(&node)) == S_OK) {
        const WCHAR* value = nullptr;
        UINT length = 0;
        switch (node) {
        case XmlNodeType_Element: {
            XmlElement element;
            reader.p->GetNamespaceUri(&value, &length);
            element.namespaceUri = Text(value, length);
            reader.p->GetLocalName(&value, &length);
            element.name = Text(value, length);
            // Asked while the reader is still on the element, before it moves to the attributes.
            // An empty element such as <a/> gets no end node, so it is never pushed as open.
            const bool empty = reader.p->IsEmptyElement();
            for (HRESULT more = reader.p->MoveToFirstAttribute(); more == S_OK;
                 more = reader.p->MoveToNextAttribute()) {
                // Skips attribute values filled in from DTD defaults, keeping only the attributes
                // written in the document.
                if (reader.p->IsDefault()) continue;
                reader.p->GetLocalName(&value, &length);
                std::wstring name = Text(value, length);
                reader.p->GetValue(&value, &length);
                // Keyed by local name alone, so two attributes with the same local name in
                // different namespaces collide, and the last one read wins.
                element.attributes[name] = Text(value, length);
            }
            elements.push_back(std::move(element));
            if (!empty) open.push_back(elements.size() - 1);
            break;
        }
        case XmlNodeType_Text:
            reader.p->GetValue(&value, &length);
            // Pieces join in the innermost open element: in <a>x<b/>y</a>, the element a gets
            // "xy".
            if (!open.empty()) elements[open.back()].text += Text(value, length);
            break;
        case XmlNodeType_EndElement:
            // Pops the element that just closed.
            if (!open.empty()) open.pop_back();
            break;
        default: break;
        }
    }
    if (result != S_FALSE) return std::nullopt;  // S_FALSE: the end of a well-formed document
    return elements;
}

}  // namespace quorvane::gui
