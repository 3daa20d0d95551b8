#pragma once

#include <vector>

#include <QString>

namespace fotorake
{

class DomTree;

// The controls of a form that scripts and submission see, in document order.
[[nodiscard]] std::vector<int> FormControls(const DomTree& tree, int form);
[[nodiscard]] std::vector<int> SelectOptions(const DomTree& tree, int select);
[[nodiscard]] bool IsMultipleSelect(const DomTree& tree, int select);
// A drop-down list shows its first option when none is marked; a list box or multiple list shows none.
[[nodiscard]] int SelectedIndex(const DomTree& tree, int select);
void SetSelectedIndex(DomTree& tree, int select, int index);
void SetOptionSelected(DomTree& tree, int option, bool selected);
// The current value of a control: an input's value ("on" for an unvalued check box or radio button), a
// text area's text, a list's selected option's value, an option's value or else its text.
[[nodiscard]] QString ControlValue(const DomTree& tree, int id);
void SetControlValue(DomTree& tree, int id, const QString& value);

} // namespace fotorake
