// The checklist list's Show-It boxes with the one-to-five rule, the delete command of the
// list and the editor, and the link to the web page of further checklists.
#include "checklists/showchecklists.h"

#include "checklists/checklists_internal.h"
#include "core/codepage.h"
#include "core/core.h"
#include "core/text_helpers.h"
#include "shell/command.h"
#include "shell/mdimain.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <exception>

namespace qb {

using namespace checklists;

QString ShowChecklists::web_page_address() { return QStringLiteral("http://www.quorbelix.com/checklists.html?ref=qb"); }

// ---- the Show-It marks ----

void ShowChecklists::set_show_it(int32_t k, int16_t value) {
    Core& c = core();
    c.Checklists[k].ShowIt = value;
    // The highlighted checklist's copy follows, so an edit opened from it stores the mark.
    if (k == c.current_checklist_index && c.current_checklist.Inuse == kTrue) c.current_checklist.ShowIt = value;
}

// Clicks on hidden boxes are ignored, and so are clicks while filling_ is set. The visible row
// maps to a table index through row_index. Marks are counted over the whole table before the
// change, so the count does not include this click.
void ShowChecklists::Check_to_display_Click(int16_t Index) {
    QCheckBox* box = Check_to_display[size_t(Index)];
    if (!shown(box) || filling_) return;
    Core& c = core();
    const int32_t k = row_index(Index);
    if (k < 0 || k > c.maxChecklists_index()) return;
    const int16_t value = box->isChecked() ? 1 : 0;
    // This flag is set whenever the box differs from the stored mark, even when a rule below turns
    // the box back.
    if (value != c.Checklists[k].ShowIt) add_or_edit_ongoing = true;
    int marked = 0;
    for (const Checklist& list : std::as_const(c.Checklists))
        if (list.ShowIt > 0) ++marked;
    if (value == 1) {
        // The ShowIt == 0 test means re-checking a list that already holds its mark never counts
        // it twice. With kMaxMarked lists marked, checking another unmarked one is refused.
        if (marked + 1 > kMaxMarked && c.Checklists[k].ShowIt == 0) {
            c.show_message(msg_warning, QStringLiteral("Only 5 CheckLists can be selected..Please uncheck one box and "
                                                       "re-check this box to select."));
            // The box and the table are both reset, so they agree after the refusal.
            box->setChecked(false);
            set_show_it(k, 0);
        } else {
            set_show_it(k, 1);
            set_row_bold(Index, true);
        }
    } else {
        // Unchecking is refused only when this list holds the sole mark. For example, with marked
        // == 1 and this ShowIt == 1, the box goes back on.
        if (marked <= 1 && c.Checklists[k].ShowIt == 1) {
            c.show_message(msg_warning, QStringLiteral("At least one Checklist must be selected"));
            set_show_it(k, 1);
            box->setChecked(true);
        } else {
            set_show_it(k, 0);
            set_row_bold(Index, false);
        }
    }
}

// ---- delete and the link ----

void ShowChecklists::checklist_delete_allowed(bool& allowed) const {
    const Core& c = core();
    int listed = 0;
    int marked = 0;
    int32_t marked_index = -1;
    for (int32_t k = 0; k <= c.maxChecklists_index(); ++k) {
        const Checklist& list = c.Checklists[k];
        if (list.deleted == 0 && list.Inuse == kTrue) ++listed;
        if (list.ShowIt > 0) {
            ++marked;
            marked_index = k;
        }
    }
    // Deletion is refused when fewer than two lists are listed (not deleted and in use). It is
    // also refused when the one marked list is the highlighted one that would go. For example,
    // with three listed and only list 2 marked, deleting list 2 is refused.
    allowed = !(listed < 2 || (marked == 1 && marked_index == c.current_checklist_index));
}

void ShowChecklists::verify_delete_and_save() {
    Core& c = core();
    Shell& s = shell();
    // In the editor, a checklist that is not yet in use has nothing stored, so Delete acts as
    // Cancel.
    if (c.current_screen == screen_checklist_editor && c.current_checklist.Inuse == 0) {
        s.mdi()->handle_cancel();
        return;
    }
    if (c.current_screen == screen_checklists && !c.checklist_highlighted) {
        c.show_message(msg_warning, QStringLiteral("No Checklist to Delete. Please highlight the Checklist to Delete, "
                                                   "then press Delete again."));
        return;
    }
    bool allowed = false;
    checklist_delete_allowed(allowed);
    if (!allowed) {
        c.show_message(msg_warning, QStringLiteral("You Must have at least one checklist to display. Delete not allowed."));
        return;
    }
    const int32_t i = c.current_checklist_index;
    // This guards the table index before it is used to read the name.
    if (i < 0 || i > c.maxChecklists_index()) return;
    if (c.ask_user(kStyleStop, QStringLiteral("Are you sure you want to DELETE the ENTIRE ") +
                                   value_in_message(trim_blanks(c.Checklists[i].Name)) + QStringLiteral(" Checklist?")) != kAnswerYes)
        return;
    // The flag goes on both the highlighted copy and its table entry before the save.
    c.current_checklist.deleted = kTrue;
    c.Checklists[i].deleted = kTrue;
    if (!c.save_checklist()) {
        // Reported by the file, which still holds the checklist: it stays, as it is stored.
        c.current_checklist.deleted = 0;
        c.Checklists[i].deleted = 0;
        return;
    }
    // After a good save, the table is reloaded from the file. The highlight is cleared to the
    // blank checklist at index 0 before the list is shown again.
    c.load_checklists();
    c.current_checklist = c.blank_checklist;
    c.current_checklist_index = 0;
    c.checklist_highlighted = false;
    s.command()->reset_all_and_show_checklists();
}

// The address comes from web_page_address and is handed to the core to open.
void ShowChecklists::WebPage_Click() { core().shell_open_url(web_page_address()); }

} // namespace qb
