#pragma once

#include <cstddef>
#include <string_view>

namespace fotorake
{

// Stored names are duplicates when these leading characters agree: folder, backslash and 20 characters.
inline constexpr std::size_t kStoredNameKeyLength = 22;

// The transfer's duplicate test: is a picture with this stored name already in the project? Only the
// first 22 characters count (folder character, backslash, 20-character name), so the same content under
// another extension is a duplicate too. The picture database implements it; tests can replace it.
class StoredNameIndex
{
public:
    virtual ~StoredNameIndex() = default;
    [[nodiscard]] virtual bool NameInUse(std::string_view storedName) const = 0;
};

} // namespace fotorake
