#pragma once
// The command-line tool's commands that live in files of their own.
#include <memory>
#include <ostream>

#include <QStringList>

int RunRender(const QStringList& args, std::ostream& err);
int RunMask(const QStringList& args, std::ostream& err);
int RunCells(const QStringList& args, std::ostream& out, std::ostream& err);
int RunCompare(const QStringList& args, std::ostream& out, std::ostream& err);
int RunPalette(const QStringList& args, std::ostream& out, std::ostream& err);
int RunGamut(const QStringList& args, std::ostream& out, std::ostream& err);
int RunScope(const QStringList& args, std::ostream& out, std::ostream& err);

// The target named by an option (a built-in name or an ICC profile's path);
// null with the complaint written and the exit code in code.
class GamutTarget;
struct Arguments;
std::shared_ptr<const GamutTarget> TargetOption(const Arguments& a, const char* name, std::ostream& err, int& code);

// mask --kind K --within X,Y,W,H: what is wrong with them, or null.
enum class ScopeKind;
enum class ColorSpace;
struct Photo;
struct PixelView;
class QImage;
class QRectF;
const char* ScopeRectangleError(const Arguments& a, ScopeKind& kind, QRectF& rect);
// Whites in mask the pixels of the photo whose colour a pixel of scoped
// (the photo or its region) has with its point on the scope in rect.
void MarkWithin(ScopeKind kind, const QRectF& rect, ColorSpace space, const Photo& photo, const PixelView& scoped,
                QImage& mask);
