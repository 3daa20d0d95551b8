#pragma once

#include <string>

namespace fotorake
{

struct PictureRecord;

// What a sidecar tells of one exported picture beside its record.
struct SidecarFacts
{
    const PictureRecord& picture;
    std::string address; // the picture's own address when known, else empty
    std::string digest;  // MD5 of the content, hexadecimal
};

// A JSON object with the record's fields under their listing names, the address, the kind, the download
// time as ISO 8601 UTC and the digest; texts made valid UTF-8 so that every reader parses it.
[[nodiscard]] std::string JsonSidecar(const SidecarFacts& facts);
// An XMP packet that photo managers read beside a picture: the address as dc:source (the page when the
// picture's own is not known), the notes as dc:description, the file name as dc:title.
[[nodiscard]] std::string XmpSidecar(const SidecarFacts& facts);

} // namespace fotorake
