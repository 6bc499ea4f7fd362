/* Resource ids of the floor program: the launcher's. */
#define FLOOR_PACKAGE_X64 128
#define FLOOR_PACKAGE_X86 129
#define FLOOR_OUTLOOK_NOT_FOUND 135
#define FLOOR_OUTLOOK_TRIAL 138
