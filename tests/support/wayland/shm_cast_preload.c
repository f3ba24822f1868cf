/* A preload library for the screen-cast portal backend of the Wayland test
 * desktop. Without a GPU the compositor offers its screen-copy frames as
 * shared memory only and never sends the frame's linux_dmabuf event, which
 * the backend takes as "no usable format" and refuses to cast. This library
 * stands between the backend and libwayland-client: for each screen-copy
 * frame that announced a shared-memory buffer but no dma-buf, it sends the
 * backend a linux_dmabuf event with the same size and format just before
 * buffer_done. The backend then cannot allocate a dma-buf and falls back to
 * shared-memory stream buffers, which is all the tests need. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <string.h>

struct wl_proxy;
const char* wl_proxy_get_class(struct wl_proxy* proxy);

typedef void (*Handler)(void);
typedef int (*AddListener)(struct wl_proxy*, Handler*, void*);

/* The events of zwlr_screencopy_frame_v1, in protocol order. */
enum { kBuffer, kFlags, kReady, kFailed, kDamage, kLinuxDmabuf, kBufferDone, kEvents };

typedef void (*BufferEvent)(void*, struct wl_proxy*, uint32_t, uint32_t, uint32_t, uint32_t);
typedef void (*DmabufEvent)(void*, struct wl_proxy*, uint32_t, uint32_t, uint32_t);
typedef void (*DoneEvent)(void*, struct wl_proxy*);

/* The backend uses one listener table for every frame, and dispatches on one
 * thread; the state of the frame being announced is enough. */
static Handler* g_original;
static uint32_t g_format, g_width, g_height;
static int g_sawShm, g_sawDmabuf;

static uint32_t drmFormatOfShm(uint32_t shm)
{
    /* wl_shm uses 0 and 1 for the two common formats, DRM fourcc codes else. */
    if (shm == 0)
        return 0x34325241; /* AR24 */
    if (shm == 1)
        return 0x34325258; /* XR24 */
    return shm;
}

static void onBuffer(
    void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height, uint32_t stride)
{
    g_format = format;
    g_width = width;
    g_height = height;
    g_sawShm = 1;
    g_sawDmabuf = 0;
    if (g_original[kBuffer])
        ((BufferEvent)g_original[kBuffer])(data, frame, format, width, height, stride);
}

static void onDmabuf(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height)
{
    g_sawDmabuf = 1;
    if (g_original[kLinuxDmabuf])
        ((DmabufEvent)g_original[kLinuxDmabuf])(data, frame, format, width, height);
}

static void onBufferDone(void* data, struct wl_proxy* frame)
{
    if (g_sawShm && !g_sawDmabuf && g_original[kLinuxDmabuf])
        ((DmabufEvent)g_original[kLinuxDmabuf])(data, frame, drmFormatOfShm(g_format), g_width, g_height);
    g_sawShm = g_sawDmabuf = 0;
    if (g_original[kBufferDone])
        ((DoneEvent)g_original[kBufferDone])(data, frame);
}

static Handler g_table[kEvents];

int wl_proxy_add_listener(struct wl_proxy* proxy, Handler* implementation, void* data)
{
    static AddListener next;
    if (!next)
        next = (AddListener)dlsym(RTLD_NEXT, "wl_proxy_add_listener");
    const char* name = wl_proxy_get_class(proxy);
    if (name && strcmp(name, "zwlr_screencopy_frame_v1") == 0) {
        if (g_original != implementation) {
            g_original = implementation;
            memcpy(g_table, implementation, sizeof g_table);
            g_table[kBuffer] = (Handler)onBuffer;
            g_table[kLinuxDmabuf] = (Handler)onDmabuf;
            g_table[kBufferDone] = (Handler)onBufferDone;
        }
        return next(proxy, g_table, data);
    }
    return next(proxy, implementation, data);
}
