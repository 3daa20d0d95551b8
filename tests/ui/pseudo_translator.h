#pragma once

#include <QTranslator>

namespace fotorake
{

// Translates the core's texts into a made-up language: each pattern in brackets, upper case outside its
// placeholders, so a test sees both that the pattern was translated and that its values went back in.
class PseudoTranslator final : public QTranslator
{
public:
    [[nodiscard]] bool isEmpty() const override { return false; }

    [[nodiscard]] QString translate(const char* context, const char* source, const char* = nullptr,
                                    int = -1) const override
    {
        if (QLatin1String(context) != QLatin1String("CoreText"))
            return {};
        return QLatin1Char('[') + QString::fromUtf8(source).toUpper() + QLatin1Char(']');
    }
};

} // namespace fotorake
