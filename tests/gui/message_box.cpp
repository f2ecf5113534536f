#include "message_box.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace quorvane::gui {
namespace {

using Pixels = std::vector<std::uint32_t>;

// The pixels of a device context's top left corner, in one format whatever the display's.
Pixels PixelsOf(HDC dc, HBITMAP bitmap, SIZE size)
{
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size.cx;
    format.bmiHeader.biHeight = -size.cy;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    Pixels pixels(static_cast<std::size_t>(size.cx * size.cy));
    ::GetDIBits(dc, bitmap, 0, static_cast<UINT>(size.cy), pixels.data(), &format, DIB_RGB_COLORS);
    return pixels;
}

std::uint64_t Difference(const Pixels& a, const Pixels& b)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8)
            sum += static_cast<std::uint64_t>(std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                                       static_cast<int>((b[i] >> shift) & 0xFF)));
    }
    return sum;
}

// The box's icon control, told by its kind: Windows and Wine give it different ids.
HWND IconControlOf(HWND box)
{
    for (HWND child : ChildrenOf(box)) {
        const LONG style = ::GetWindowLongA(child, GWL_STYLE);
        if (ClassOf(child) == "Static" && (style & SS_TYPEMASK) == SS_ICON) return child;
    }
    return nullptr;
}

// The icon a box shows is a handle of the other process, which means nothing in this one; so the
// icon control's pixels on the screen are compared with each of the system's icons drawn here on the
// same background. The nearest is the one shown.
BoxIcon IconShownBy(HWND control)
{
    if (control == nullptr || !::IsWindowVisible(control)) return BoxIcon::None;
    // Pixels as the screen has them: a program unaware of the display's scale would see them
    // stretched, and its own icons drawn at another size, wherever the scale is not 100 %.
    ::SetProcessDPIAware();
    const SIZE size{::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)};
    POINT origin{0, 0};
    ::ClientToScreen(control, &origin);

    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size.cx, size.cy);
    const HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, size.cx, size.cy, screen, origin.x, origin.y, SRCCOPY);
    const Pixels shown = PixelsOf(memory, bitmap, size);
    const COLORREF background = ::GetPixel(memory, 0, 0);

    const std::array<std::pair<BoxIcon, LPCSTR>, 5> candidates = {{{BoxIcon::None, nullptr},
                                                                   {BoxIcon::Exclamation, IDI_EXCLAMATION},
                                                                   {BoxIcon::Error, IDI_HAND},
                                                                   {BoxIcon::Information, IDI_ASTERISK},
                                                                   {BoxIcon::Question, IDI_QUESTION}}};
    BoxIcon nearest = BoxIcon::None;
    std::uint64_t nearestDifference = std::numeric_limits<std::uint64_t>::max();
    const HBRUSH brush = ::CreateSolidBrush(background);
    for (const auto& [icon, id] : candidates) {
        const RECT all{0, 0, size.cx, size.cy};
        ::FillRect(memory, &all, brush);
        if (id != nullptr)
            ::DrawIconEx(memory, 0, 0, ::LoadIconA(nullptr, id), size.cx, size.cy, 0, nullptr, DI_NORMAL);
        const std::uint64_t difference = Difference(shown, PixelsOf(memory, bitmap, size));
        if (difference < nearestDifference) {
            nearest = icon;
            nearestDifference = difference;
        }
    }
    ::DeleteObject(brush);
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return nearest;
}

// A box that has just appeared may not have drawn its icon yet (seen once in 300 boxes): it is read
// until an icon shows. Every box of this program has one; a control that never shows one is read as
// none once the patience runs out.
BoxIcon IconOf(HWND box)
{
    const HWND control = IconControlOf(box);
    if (control == nullptr) return BoxIcon::None;
    return WaitFor([&]() -> std::optional<BoxIcon> {
               const BoxIcon shown = IconShownBy(control);
               return shown == BoxIcon::None ? std::nullopt : std::optional(shown);
           })
        .value_or(BoxIcon::None);
}

}  // namespace

bool IsMessageBox(HWND window)
{
    return ClassOf(window) == "#32770" && ::GetDlgItem(window, kMessageBoxTextId) != nullptr;
}

MessageBoxView ReadMessageBox(HWND box)
{
    MessageBoxView view{.window = box,
                        .owner = OwnerOf(box),
                        .caption = TextOf(box),
                        .text = TextOf(::GetDlgItem(box, kMessageBoxTextId)),
                        .icon = IconOf(box),
                        .buttonIds = {}};
    for (HWND child : ChildrenOf(box)) {
        if (ClassOf(child) == "Button" && ::IsWindowVisible(child))
            view.buttonIds.push_back(::GetDlgCtrlID(child));
    }
    return view;
}

void Answer(HWND box, int buttonId)
{
    ::PostMessageA(::GetDlgItem(box, buttonId), BM_CLICK, 0, 0);
}

}  // namespace quorvane::gui
