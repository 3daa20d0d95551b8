/*
 * Builds a form's submission target from its controls. EncodeFields walks FormControls and skips
 * controls without a name, disabled controls, buttons, submit, reset and plain button inputs, and
 * unchecked check boxes and radios. AppendEncoded writes each name and value through the page's
 * codec, one byte at a time. BuildFormSubmission then sends the resulting string as post data or
 * as the action's query.
 */
#include "scriptbox/form_submission.h"

#include <string>

#include "scriptbox/dom_tree.h"
#include "scriptbox/form_fields.h"
#include "scriptbox/text_codec.h"

namespace fotorake
{

namespace
{
QString Lower(const DomTree& tree, int id, QStringView attribute)
{
    return tree.Attribute(id, attribute).value_or(QString()).trimmed().toLower();
}

void AppendEncoded(QString& out, const QString& text, const TextCodec& codec)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Line breaks are sent as CR LF whatever the page held.
    QString normalised = text;
    // CR LF and lone CR are folded to LF before each LF is expanded. Without that fold, "a\r\nb"
    // would become "a\r\r\nb".
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    normalised.replace(u'\n', QStringLiteral("\r\n"));
    // Escaping works on the codec's bytes, so "é" becomes "%C3%A9" for a UTF-8 page and "%E9" for
    // a Latin-1 one.
    for (const char byte : codec.Encode(normalised))
    {
        const auto c = static_cast<unsigned char>(byte);
        // Letters, digits and "*-._" pass through, and a space becomes "+", so "a b&c" is written
        // as "a+b%26c".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
            c == '.' || c == '_')
            out += QChar(c);
        else if (c == ' ')
            out += u'+';
        else
            out += u'%' + QString(QChar(kHex[c >> 4])) + QChar(kHex[c & 15]);
    }
}

// The name/value pairs that a submission without a pressed button sends.
QString EncodeFields(const DomTree& tree, int form, const TextCodec& codec)
{
    QString data;
    const auto add = [&](const QString& name, const QString& value)
    {
        // The "&" goes only between pairs, never before the first one.
        if (!data.isEmpty())
            data += u'&';
        AppendEncoded(data, name, codec);
        data += u'=';
        AppendEncoded(data, value, codec);
    };
    for (const int id : FormControls(tree, form))
    {
        const QString name = tree.Attribute(id, u"name").value_or(QString());
        if (name.isEmpty() || tree.HasAttribute(id, u"disabled") || tree.IsElement(id, u"button"))
            continue;
        if (tree.IsElement(id, u"select"))
        {
            const auto options = SelectOptions(tree, id);
            // A multiple list sends each marked option. Any other list sends only its
            // SelectedIndex option, so a drop-down with nothing marked still sends its first
            // option.
            const int single = IsMultipleSelect(tree, id) ? -1 : SelectedIndex(tree, id);
            for (std::size_t i = 0; i < options.size(); ++i)
            {
                const bool chosen = single >= 0
                                        ? static_cast<int>(i) == single
                                        : IsMultipleSelect(tree, id) && tree.HasAttribute(options[i], u"selected");
                if (chosen)
                    add(name, ControlValue(tree, options[i]));
            }
            continue;
        }
        const QString type = Lower(tree, id, u"type");
        if (type == u"submit" || type == u"reset" || type == u"button")
            continue;
        if ((type == u"checkbox" || type == u"radio") && !tree.HasAttribute(id, u"checked"))
            continue;
        // A file input sends its name with an empty value.
        add(name, type == u"file" ? QString() : ControlValue(tree, id));
    }
    return data;
}
} // namespace

FormNavigation BuildFormSubmission(const DomTree& tree, int form, const TextCodec& codec)
{
    FormNavigation navigation;
    const QString action = tree.Attribute(form, u"action").value_or(QString()).trimmed();
    const QString data = EncodeFields(tree, form, codec);
    // Only "post", in any case and with spaces trimmed, posts; every other method or none is a
    // GET.
    if (Lower(tree, form, u"method") == u"post")
    {
        navigation.url = action;
        navigation.postData = data;
        return navigation;
    }
    // The form's data replaces the action's own query; a fragment is not sent.
    QString base = action;
    // An action of "p?x=1#t" becomes "p?" followed by the data. An empty form still gives "p?".
    if (const auto fragment = base.indexOf(u'#'); fragment >= 0)
        base.truncate(fragment);
    if (const auto query = base.indexOf(u'?'); query >= 0)
        base.truncate(query);
    navigation.url = base + u'?' + data;
    return navigation;
}

} // namespace fotorake
