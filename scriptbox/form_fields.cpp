/*
 * Reads and writes the state of form controls kept as plain markup in a DomTree. A control's value
 * lives in one of three places: its "value" attribute, a text area's text children, or the
 * "selected" attributes on a list's options. SelectedIndex and ControlValue work out what a list
 * currently shows from those marks. The setters rewrite the same marks, so a later read agrees
 * with what was set.
 */
#include "scriptbox/form_fields.h"

#include "scriptbox/dom_text.h"
#include "scriptbox/dom_tree.h"

namespace fotorake
{

namespace
{
bool IsControl(const DomTree& tree, int id)
{
    // An input counts unless its type, trimmed and lower-cased, is "image", so an input with no
    // type attribute counts.
    if (tree.IsElement(id, u"input"))
        return tree.Attribute(id, u"type").value_or(QString()).trimmed().toLower() != u"image";
    return tree.IsElement(id, u"select") || tree.IsElement(id, u"textarea") || tree.IsElement(id, u"button");
}

QString InputType(const DomTree& tree, int id)
{
    return tree.Attribute(id, u"type").value_or(QString()).trimmed().toLower();
}
} // namespace

std::vector<int> FormControls(const DomTree& tree, int form)
{
    std::vector<int> controls;
    for (const int id : tree.Elements(form))
    {
        if (IsControl(tree, id))
            controls.push_back(id);
    }
    return controls;
}

std::vector<int> SelectOptions(const DomTree& tree, int select)
{
    return tree.IsElement(select, u"select") ? tree.Elements(select, u"option") : std::vector<int>();
}

bool IsMultipleSelect(const DomTree& tree, int select)
{
    return tree.HasAttribute(select, u"multiple");
}

int SelectedIndex(const DomTree& tree, int select)
{
    const auto options = SelectOptions(tree, select);
    // A list box is a multiple list or one whose size is above 1. A size that does not parse
    // becomes 0 through toInt, so size="3" makes a list box and size="x" a drop-down.
    const bool listBox = IsMultipleSelect(tree, select) || tree.Attribute(select, u"size").value_or("1").toInt() > 1;
    int selected = -1;
    for (std::size_t i = 0; i < options.size(); ++i)
    {
        if (!tree.HasAttribute(options[i], u"selected"))
            continue;
        selected = static_cast<int>(i);
        // In a single-choice list the last marked option wins; in a multiple list the first is reported.
        if (listBox)
            break;
    }
    // A drop-down with three options and none marked reports 0. An empty list, or a list box with
    // none marked, reports -1.
    if (selected == -1 && !listBox && !options.empty())
        return 0;
    return selected;
}

void SetSelectedIndex(DomTree& tree, int select, int index)
{
    const auto options = SelectOptions(tree, select);
    // An index that matches no option, such as -1, clears every option's mark.
    for (std::size_t i = 0; i < options.size(); ++i)
    {
        if (static_cast<int>(i) == index)
            tree.SetAttribute(options[i], QStringLiteral("selected"), QString());
        else
            tree.RemoveAttribute(options[i], u"selected");
    }
}

void SetOptionSelected(DomTree& tree, int option, bool selected)
{
    const int select = tree.Ancestor(option, u"select");
    // In a single-choice list the other marks are cleared first, so at most one stays marked. An
    // option outside any list only has its own mark set.
    if (selected && select != -1 && !IsMultipleSelect(tree, select))
    {
        for (const int other : SelectOptions(tree, select))
            tree.RemoveAttribute(other, u"selected");
    }
    if (selected)
        tree.SetAttribute(option, QStringLiteral("selected"), QString());
    else
        tree.RemoveAttribute(option, u"selected");
}

QString ControlValue(const DomTree& tree, int id)
{
    if (tree.IsElement(id, u"textarea"))
        return TextContent(tree, id);
    if (tree.IsElement(id, u"select"))
    {
        const auto options = SelectOptions(tree, id);
        const int index = SelectedIndex(tree, id);
        // The recursion reaches the option branch below: the option's value attribute, or else its
        // text.
        return index >= 0 ? ControlValue(tree, options[static_cast<std::size_t>(index)]) : QString();
    }
    if (tree.IsElement(id, u"option"))
    {
        if (const auto value = tree.Attribute(id, u"value"))
            return *value;
        return InnerText(tree, id);
    }
    if (const auto value = tree.Attribute(id, u"value"))
        return *value;
    if (tree.IsElement(id, u"input") && (InputType(tree, id) == u"checkbox" || InputType(tree, id) == u"radio"))
        return QStringLiteral("on");
    return QString();
}

void SetControlValue(DomTree& tree, int id, const QString& value)
{
    if (tree.IsElement(id, u"textarea"))
    {
        // Replaces every child with a single text node, inserted as the last and only child.
        tree.RemoveChildren(id);
        tree.InsertBefore(id, tree.CreateText(value), -1);
        return;
    }
    if (tree.IsElement(id, u"select"))
    {
        const auto options = SelectOptions(tree, id);
        for (std::size_t i = 0; i < options.size(); ++i)
        {
            // The first option whose value matches wins. With no match all marks are cleared, so a
            // drop-down then reads as index 0 again.
            if (ControlValue(tree, options[i]) == value)
            {
                SetSelectedIndex(tree, id, static_cast<int>(i));
                return;
            }
        }
        SetSelectedIndex(tree, id, -1);
        return;
    }
    // Any other control only gets its value attribute; a check box's checked state is left as it
    // was.
    tree.SetAttribute(id, QStringLiteral("value"), value);
}

} // namespace fotorake
