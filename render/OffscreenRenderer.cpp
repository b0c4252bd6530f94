/*
 * Gives a SceneRenderer an OpenGL context from EGL, so that scenes can be drawn with no window.
 * Initialize opens a display, makes a context current and has the renderer bind an off-screen
 * framebuffer, which Draw then fills and Read copies out. Each later entry makes the context
 * current again first, and does nothing or returns a null image when that fails. Teardown runs in
 * the opposite order, because the renderer's OpenGL objects can only be deleted while their
 * context lives.
 */
#include "OffscreenRenderer.h"

#include <epoxy/egl.h>

#include <cstring>

#include <QSurfaceFormat>

#include "SceneRenderer.h"

QSurfaceFormat SceneSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    return format;
}

struct OffscreenRenderer::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;  // only where contexts need one
};

namespace {

// Asked with EGL_NO_DISPLAY, EGL lists its client extensions, or returns null where it has no such
// list; null counts as not having the extension.
bool HasExtension(EGLDisplay display, const char* name) {
    const char* list = eglQueryString(display, EGL_EXTENSIONS);
    return list && epoxy_extension_in_string(list, name);
}

// Mesa's surfaceless platform needs no X server and no device nodes beyond
// what software rendering uses; the default display is the fallback for
// other drivers.
EGLDisplay OpenDisplay() {
    if (HasExtension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless") &&
        HasExtension(EGL_NO_DISPLAY, "EGL_EXT_platform_base")) {
        EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // A display that does not initialise falls through to the default one below.
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
            return display;
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
        return display;
    return EGL_NO_DISPLAY;
}

}  // namespace

OffscreenRenderer::OffscreenRenderer() = default;

OffscreenRenderer::~OffscreenRenderer() {
    // Initialize was not called, so there is nothing to free.
    if (!egl_)
        return;
    // Release deletes OpenGL objects, so the context has to be current before it runs.
    if (renderer_ && MakeCurrent())
        renderer_->Release();
    renderer_.reset();
    if (egl_->display != EGL_NO_DISPLAY) {
        // EGL puts off destroying a context that is still current, so it is let go first.
        eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (egl_->surface != EGL_NO_SURFACE)
            eglDestroySurface(egl_->display, egl_->surface);
        if (egl_->context != EGL_NO_CONTEXT)
            eglDestroyContext(egl_->display, egl_->context);
    }
}

// The surface stays EGL_NO_SURFACE where contexts work without one; eglMakeCurrent then binds the
// context alone.
bool OffscreenRenderer::MakeCurrent() {
    return egl_ && egl_->context != EGL_NO_CONTEXT &&
           eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context);
}

// Each failure returns with error_ set and leaves what was made so far in egl_, where the
// destructor checks each handle before it frees it.
bool OffscreenRenderer::Initialize(QSize size) {
    size_ = size;
    egl_ = std::make_unique<Egl>();
    // Without libEGL libepoxy would abort at the first call.
    if (!epoxy_has_egl()) {
        error_ = QStringLiteral("No OpenGL 3.3 could be had: this system has no EGL library (libEGL).");
        return false;
    }
    egl_->display = OpenDisplay();
    if (egl_->display == EGL_NO_DISPLAY) {
        error_ = QStringLiteral("No OpenGL 3.3 could be had: EGL offers no display to draw with.");
        return false;
    }
    // The pbuffer bit lets this one config also serve the small surface made below for drivers
    // that need one. No depth is asked for, since the renderer's framebuffer brings its own.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // The API must be bound before the context is made, as EGL otherwise creates one for OpenGL
    // ES. eglChooseConfig can succeed with no match, hence the check of the count.
    if (!eglBindAPI(EGL_OPENGL_API) || !eglChooseConfig(egl_->display, configAttributes, &config, 1, &configs) ||
        configs < 1) {
        error_ = QStringLiteral("No OpenGL 3.3 could be had: EGL offers no desktop OpenGL.");
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    egl_->context = eglCreateContext(egl_->display, config, EGL_NO_CONTEXT, contextAttributes);
    if (egl_->context == EGL_NO_CONTEXT) {
        error_ = QStringLiteral("No OpenGL 3.3 could be had: the system's OpenGL does not offer version 3.3 core.");
        return false;
    }
    // Without this extension a context cannot be current with no surface. One pixel is enough,
    // because the drawing goes to a framebuffer object.
    if (!HasExtension(egl_->display, "EGL_KHR_surfaceless_context")) {
        const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        egl_->surface = eglCreatePbufferSurface(egl_->display, config, pbuffer);
    }
    if (!MakeCurrent()) {
        error_ = QStringLiteral("No OpenGL 3.3 could be had: the OpenGL context could not be made current.");
        return false;
    }
    renderer_ = std::make_unique<SceneRenderer>();
    // BeginOffscreen leaves its framebuffer bound, and Draw relies on that: it picks no target
    // itself.
    if (!renderer_->Initialize() || !renderer_->BeginOffscreen(size)) {
        error_ = renderer_->error();
        return false;
    }
    return true;
}

void OffscreenRenderer::Draw(const SceneModel& scene, Argb background) {
    if (!renderer_ || !MakeCurrent())
        return;
    renderer_->Render(scene, size_, background);
    // Waits for OpenGL, so a caller that times Draw measures the drawing and not just the queueing
    // of commands.
    renderer_->Finish();
}

// RenderImage draws into a framebuffer of its own and then puts the earlier binding back, so the
// frame held for Read is not touched.
QImage OffscreenRenderer::Picture(const SceneModel& scene, QSize size, Argb background, bool transparent) {
    if (!renderer_ || !MakeCurrent())
        return QImage();
    QImage image = renderer_->RenderImage(scene, size, background, transparent);
    if (image.isNull())
        error_ = renderer_->error();
    return image;
}

QImage OffscreenRenderer::Read() {
    if (!renderer_ || !MakeCurrent())
        return QImage();
    return renderer_->ReadOffscreen();
}
