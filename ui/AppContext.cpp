#include "AppContext.h"

#include <QApplication>
#include <QIcon>

#include "HistoryFile.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"

AppContext::AppContext(Dialogs& d) : dialogs(d), CanWrite(PathIsWritable) {}

AppContext::~AppContext() { DestroyForms(); }

void AppContext::CreateForms() {
    // Our icon on every window.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kelvaro.png")));
    form1_ = std::make_unique<TForm1>(*this);
    Form1 = form1_.get();
    form3_ = std::make_unique<TForm3>(*this);
    Form3 = form3_.get();
    form4_ = std::make_unique<TForm4>(*this);
    Form4 = form4_.get();
    form5_ = std::make_unique<TForm5>(*this);
    Form5 = form5_.get();
    form6_ = std::make_unique<TForm6>(*this);
    Form6 = form6_.get();
}

void AppContext::DestroyForms() {
    form6_.reset();
    form5_.reset();
    form4_.reset();
    form3_.reset();
    form1_.reset();
    Form1 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    Form6 = nullptr;
}
