#pragma once
#include <QWidget>

struct AppContext;

// "About program".
class TForm5 : public QWidget {
    Q_OBJECT
public:
    explicit TForm5(AppContext& app);

private:
    AppContext& app_;
};
