#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/link_record.h"

namespace fotorake
{

// The pause file beside the link store's that keeps this state.
inline constexpr std::string_view kPauseHeldPreviewsExtension = ".m04";

// For tasks that take originals rather than their previews: which addresses are previews of which
// originals, what became of each original, and the preview links waiting on an original still to be
// fetched. A held preview is released as an ordinary link when its original fails or is refused, and
// dropped when its original is stored. It keeps the links themselves and nothing more. Not locked: the
// link store uses it under its queue lock.
class PreviewHold
{
public:
    enum class Original : std::uint8_t
    {
        Unknown, // not yet offered in this run
        Pending, // queued or being fetched
        Stored,  // stored, or already in the library
        Failed,  // failed or refused: its previews stand in for it
    };

    // Both addresses normalised. A preview keeps the first original it was seen with.
    void NotePair(const std::string& preview, const std::string& original);
    // The original of a known preview; null when the address is no preview.
    [[nodiscard]] const std::string* OriginalOf(const std::string& preview) const;
    [[nodiscard]] bool IsOriginal(const std::string& url) const { return originals_.contains(url); }
    [[nodiscard]] Original StateOf(const std::string& original) const;
    void SetState(const std::string& original, Original state);

    // Keeps the preview link until its original is settled; false when it is held already.
    [[nodiscard]] bool Hold(const LinkRecord& preview, const std::string& original);
    // Settles a known original and hands over the previews that were waiting on it.
    [[nodiscard]] std::vector<LinkRecord> Settle(const std::string& original, Original state);
    // Every held link, as when nothing that could settle their originals is left.
    [[nodiscard]] std::vector<LinkRecord> TakeAll();
    [[nodiscard]] bool HoldsLinks() const { return heldCount_ > 0; }
    void Clear();

    // The whole state as text for the pause state, and back. Lines that do not have the shape of a
    // fact are passed over, so damage costs the damaged lines and nothing else.
    [[nodiscard]] std::string Save() const;
    void Load(std::string_view text);

private:
    struct OriginalEntry
    {
        Original state = Original::Unknown;
        std::vector<LinkRecord> held;
    };

    std::unordered_map<std::string, std::string> originalOf_; // preview -> original
    std::unordered_map<std::string, OriginalEntry> originals_;
    std::size_t heldCount_ = 0;
};

} // namespace fotorake
