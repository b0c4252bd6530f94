#pragma once
#include <QWidget>

struct AppContext;

// "Animation parameters".
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(AppContext& app);

private:
    AppContext& app_;
};
