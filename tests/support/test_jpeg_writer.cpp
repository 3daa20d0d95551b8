/*
 * Compresses the gradient into an in-memory JPEG with libjpeg as grey, RGB or CMYK. `expected` is
 * rewritten in place only for grey. Parameters are set in the order libjpeg needs: the input
 * colour space before jpeg_set_defaults, then the quality, progression and density that the
 * defaults would otherwise overwrite. Rows are written one at a time before the buffer is copied
 * out and freed.
 */
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "tests/support/test_pictures.h"

namespace fotorake
{

TestPicture MakeJpeg(int width, int height, const JpegOptions& options)
{
    TestPicture picture;
    picture.expected = GradientBitmap(width, height);
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // libjpeg's standard error manager exits the process on a fatal error.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer and sets `size` once compression finishes; the
    // buffer is released with free at the end.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    switch (options.colour)
    {
    case JpegColour::Grey:
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        break;
    case JpegColour::Rgb:
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        break;
    case JpegColour::Cmyk:
        info.input_components = 4;
        info.in_color_space = JCS_CMYK;
        break;
    }
    jpeg_set_defaults(&info);
    // TRUE limits the quantization tables to baseline-compatible values.
    jpeg_set_quality(&info, options.quality, TRUE);
    if (options.progressive)
        jpeg_simple_progression(&info);
    info.density_unit = static_cast<UINT8>(options.densityUnit);
    info.X_density = static_cast<UINT16>(options.density);
    info.Y_density = static_cast<UINT16>(options.density);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(info.input_components));
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            std::uint8_t* pixel = picture.expected.Pixel(x, y);
            JSAMPLE* out = row.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(info.input_components);
            if (options.colour == JpegColour::Grey)
            {
                // Grey takes the gradient's green channel, and the expected pixel becomes that
                // grey.
                out[0] = pixel[1];
                PutBgra(pixel, pixel[1], pixel[1], pixel[1]);
            }
            else if (options.colour == JpegColour::Rgb)
            {
                out[0] = pixel[2];
                out[1] = pixel[1];
                out[2] = pixel[0];
            }
            else
            {
                // Adobe's convention: inks stored inverted. No black ink, so the inverted inks are the RGB.
                out[0] = pixel[2];
                out[1] = pixel[1];
                out[2] = pixel[0];
                out[3] = 255;
            }
        }
        JSAMPROW rowPointer = row.data();
        // libjpeg takes an array of row pointers; here it gets one row per call.
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    picture.bytes.assign(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return picture;
}

} // namespace fotorake
