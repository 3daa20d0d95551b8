// Everything that touches librsvg and cairo. The renderer is given the document from memory with no
// base location, so it can resolve no reference to a file or the network (only data: URLs inside the
// document); it runs no scripts. The document is checked against our limits before it is parsed.
#include <cairo.h>
#include <cmath>
#include <librsvg/rsvg.h>
#include <memory>
#include <string>

#include "picture/byte_view.h"
#include "picture/format_decoders.h"
#include "picture/gzip_inflate.h"
#include "picture/header_readers.h"
#include "picture/svg_document_check.h"
#include "picture/thumbnail_size.h"

namespace fotorake
{

namespace
{
// The size browsers give a drawing that states none.
constexpr int kDefaultWidth = 300;
constexpr int kDefaultHeight = 150;

struct GObjectDeleter
{
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDeleter
{
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

// cairo keeps premultiplied colour in native byte order, which on little-endian machines is our order.
void CopyUnpremultiplied(cairo_surface_t* surface, BgraBitmap& bitmap)
{
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        const auto* source = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::size_t>(y) * stride);
        std::uint8_t* target = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x, target += 4)
        {
            const std::uint32_t argb = source[x];
            const unsigned alpha = argb >> 24;
            const auto channel = [&](int shift)
            {
                const unsigned value = (argb >> shift) & 0xFF;
                return static_cast<std::uint8_t>(alpha == 0 ? 0 : std::min(255u, (value * 255 + alpha / 2) / alpha));
            };
            PutBgra(target, channel(16), channel(8), channel(0), static_cast<std::uint8_t>(alpha));
        }
    }
}

DecodeResult FromCheck(SvgCheck check)
{
    return check == SvgCheck::Accepted   ? DecodeResult::Ok
           : check == SvgCheck::TooLarge ? DecodeResult::TooLarge
                                         : DecodeResult::Corrupt;
}
} // namespace

DecodeResult DecodeSvg(std::span<const std::uint8_t> data, const DecodeRequest& request, DecodedPicture& picture)
{
    const SvgLimits limits;
    std::string inflated;
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (IsGzip(data))
    {
        const InflateEnd end = InflateGzip(data, limits.maxBytes + 1, inflated);
        if (end == InflateEnd::Limit)
            return DecodeResult::TooLarge;
        if (end != InflateEnd::Complete)
            return DecodeResult::Corrupt;
        text = inflated;
    }
    if (const DecodeResult checked = FromCheck(CheckSvgDocument(text, limits)); checked != DecodeResult::Ok)
        return checked;

    // The size is the one the header analysis records, so the picture's facts and its pixels agree.
    HeaderFacts facts;
    if (ReadSvgHeader(ByteView({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), facts) != 0)
        return DecodeResult::Corrupt;
    const int width = facts.width > 0 && facts.height > 0 ? static_cast<int>(facts.width) : kDefaultWidth;
    const int height = facts.width > 0 && facts.height > 0 ? static_cast<int>(facts.height) : kDefaultHeight;
    if (!WithinPixelLimit(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), request))
        return DecodeResult::TooLarge;

    GError* error = nullptr;
    const std::unique_ptr<RsvgHandle, GObjectDeleter> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error));
    if (handle == nullptr)
    {
        g_clear_error(&error);
        return DecodeResult::Corrupt;
    }
    // A drawing is rendered straight at its thumbnail's size: it has no pixels to average.
    PictureSize output{width, height};
    if (request.fitWidth > 0 && request.fitHeight > 0)
        output = ThumbnailSize(width, height, request.fitWidth, request.fitHeight);
    const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, output.width, output.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return DecodeResult::OutOfMemory;
    const std::unique_ptr<cairo_t, CairoDeleter> cairo(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, static_cast<double>(output.width), static_cast<double>(output.height)};
    const gboolean rendered = rsvg_handle_render_document(handle.get(), cairo.get(), &viewport, &error);
    g_clear_error(&error);
    if (rendered == FALSE)
        return DecodeResult::Corrupt;
    cairo_surface_flush(surface.get());
    picture.bitmap.Reset(output.width, output.height);
    CopyUnpremultiplied(surface.get(), picture.bitmap);
    picture.fullWidth = width;
    picture.fullHeight = height;
    return DecodeResult::Ok;
}

// librsvg 2.54 leaves each internal entity's value, allocated by libxml2, behind when a document is
// freed (a few bytes per document), and fontconfig, which renders text, keeps its caches for the life
// of the process. Leak checking (sanitizer builds and fuzzers) is told so here, once for every program
// that decodes SVG; elsewhere this is never called.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:xmlParseEntityValue\nleak:libfontconfig.so\n";
}

} // namespace fotorake
