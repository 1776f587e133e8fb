// The progress window's percent bar: a black frame, grey while the length is unknown,
// otherwise the done part in olive and the rest in dark blue (black and yellow on
// two-colour displays).
#pragma once
#include <QWidget>

#include <optional>

namespace telvora::transfer::ui {

class PercentBar : public QWidget {
    Q_OBJECT
public:
    explicit PercentBar(QWidget* parent = nullptr) : QWidget(parent) {}
    // Thousandths done, or nothing for an unknown length.
    void setPermille(std::optional<int> permille);
    std::optional<int> permille() const { return permille_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<int> permille_;
};

} // namespace telvora::transfer::ui
