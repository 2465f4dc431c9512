#pragma once
// The program's message box: Qt's, holding its text as plain text, and whole on the screen.
#include <QMessageBox>

namespace qb {

// A message often carries a name, a reply or a file's contents: the box shows it as it is,
// never as markup, with no link to follow. It shows the beginning of a text too long to read
// in one (kMostCharacters, kMostLines), every line break of it as one. And it comes up
// whole inside the available area of its screen, the window manager's frame included: Qt
// sizes a box up to the screen's width without its frame, lets a word wider than that run
// past its edge and grows it with its lines. Where it does, the box breaks its lines itself
// to the width there is, a word too long for one line where it must, and shows as many lines
// as the height takes, the last ending with "…".
class ScreenMessageBox : public QMessageBox {
public:
    static constexpr qsizetype kMostCharacters = 3000;  // as many as logs.txt keeps
    static constexpr qsizetype kMostLines = 50;
    ScreenMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fit_to_screen();
};

} // namespace qb
