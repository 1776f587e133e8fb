/*
 * Shows where the selected design object is, in four fixed-width labels for position, size, type
 * and variable names. showFrame and showItem both format through set. showNothing keeps only the
 * dotted headings, and lines joins the four labels as they are currently shown.
 */
#include "position_window.h"

#include "texts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace telvora::dlgedit {

// Qt::Tool makes this a small floating tool window tied to its owner.
PositionWindow::PositionWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setWindowTitle(text::kPositionCaption);
    setObjectName("position");
    auto* box = new QVBoxLayout(this);
    const QFont fixed("Monospace");
    for (QLabel** l : {&position_, &size_, &type_, &variable_}) {
        *l = new QLabel(this);
        (*l)->setFont(fixed);
        (*l)->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(34, 'M')));
        box->addWidget(*l);
    }
    showNothing();
}

void PositionWindow::set(int x, int y, int cx, int cy, const QString& type,
                         const QString& variable) {
    position_->setText(QString("(x,y).....: %1, %2").arg(x).arg(y));
    size_->setText(QString("(cx,cy)...: %1, %2").arg(cx).arg(cy));
    type_->setText("Type......: " + type);
    variable_->setText("Variable..: " + variable);
}

void PositionWindow::showFrame(const dialogs::DesignFrame& f) {
    set(f.x, f.y, f.cx, f.cy, text::kMainDialogType, QString());
}

void PositionWindow::showItem(const dialogs::DesignItem& it) {
    // Both names are joined with ", ". An item with only var1 shows it alone, and one with no
    // names shows an empty Variable value.
    QString vars = QString::fromStdString(it.var1);
    if (!it.var2.empty()) vars += ", " + QString::fromStdString(it.var2);
    set(it.x, it.y, it.cx, it.cy,
        QString::fromUtf8(dialogs::kindInfo(it.kind).typeName.data(),
                          qsizetype(dialogs::kindInfo(it.kind).typeName.size())),
        vars);
}

void PositionWindow::showNothing() {
    position_->setText("(x,y).....:");
    size_->setText("(cx,cy)...:");
    type_->setText("Type......:");
    variable_->setText("Variable..:");
}

QString PositionWindow::lines() const {
    return position_->text() + "\n" + size_->text() + "\n" + type_->text() + "\n" +
           variable_->text();
}

} // namespace telvora::dlgedit
