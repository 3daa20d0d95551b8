#pragma once

#include <QString>

namespace fotorake
{

class DomTree;
class TextCodec;

struct FormNavigation
{
    QString url;
    QString postData; // empty for a GET form
};

// Where submitting a form goes: its fields as application/x-www-form-urlencoded data, in the page's
// encoding, appended to the action as the query (GET) or sent as post data (POST).
[[nodiscard]] FormNavigation BuildFormSubmission(const DomTree& tree, int form, const TextCodec& codec);

} // namespace fotorake
