// stb's PNG writer for the browser and Windows builds, which have no libstb to link: its
// implementation, compiled from the header the Linux build uses.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
