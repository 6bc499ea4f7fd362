"""The maker's icon: checked when the build is configured, then carried byte
for byte as the executable's icon. Icons are made here with ImageMagick and
icotool."""
import os
import re
import struct
import subprocess
import unittest

import pefile

from configure import ConfigureTest, ScratchTree, cmake_build, cmake_configure

PACKAGE_X64 = os.environ["QUENFOLD_EMBEDDED_X64"]
PACKAGE_X86 = os.environ["QUENFOLD_EMBEDDED_X86"]
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
RT_ICON, RT_GROUP_ICON = 3, 14


def make_icon(folder, sizes=SIZES, eight_bit=(), png=(256,)):
    """An icon of the given sizes in that order: 32-bit images with alpha,
    an 8-bit one for each size in eight_bit, stored as PNG for each in png."""
    args = ["icotool", "-c", "-o", str(folder / "maker.ico")]
    for index, size in enumerate(sizes):
        image = folder / f"image{index}.png"
        if size in eight_bit:
            draw = ["-seed", "1", "-size", f"{size}x{size}", "xc:gray", "+noise", "Random", "-colors", "200",
                    f"PNG8:{image}"]
        else:
            draw = ["-size", f"{size}x{size}", "xc:none", "-fill", "#c04010",
                    "-draw", f"circle {size // 2},{size // 2} {size // 2},{size // 8}", f"PNG32:{image}"]
        subprocess.run(["convert"] + draw, check=True, capture_output=True)
        args.append(f"--raw={image}" if size in png else str(image))
    subprocess.run(args, check=True, capture_output=True)
    return folder / "maker.ico"


def icon_images(path):
    """The image data of an .ico file, in its directory's order."""
    data = path.read_bytes()
    (count,) = struct.unpack_from("<H", data, 4)
    images = []
    for entry in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * entry + 8)
        images.append(data[offset:offset + size])
    return images


class MakerIcon(ConfigureTest):
    def configure(self, tree, icon):
        return cmake_configure(tree / "build", QUENFOLD_PACKAGE_X64=PACKAGE_X64, QUENFOLD_PACKAGE_X86=PACKAGE_X86,
                               QUENFOLD_ICON=icon)

    def test_carried_byte_for_byte(self):
        with ScratchTree() as tree:
            icon = make_icon(tree)
            done = self.configure(tree, icon)
            self.assertEqual(0, done.returncode, done.stderr)
            done = cmake_build(tree / "build")
            self.assertEqual(0, done.returncode, done.stdout[-3000:])
            pe = pefile.PE(str(tree / "build" / "Q7QuenfoldSetupBootEN.exe"))
            carried = {}
            for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
                for entry in kind.directory.entries:
                    for language in entry.directory.entries:
                        data = pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size)
                        carried[(kind.id, entry.id)] = data
            self.assertEqual(icon_images(icon), [carried[(RT_ICON, ident)] for ident in range(1, 9)])
            self.assertEqual(list(range(1, 9)), [ident for kind, ident in carried if kind == RT_ICON])
            group = carried[(RT_GROUP_ICON, 130)]
            self.assertEqual(list(range(1, 9)), [struct.unpack_from("<H", group, 6 + 14 * i + 12)[0] for i in range(8)])

    def test_refused_with_what_is_wrong(self):
        cases = [
            ("sizes missing", dict(sizes=(16, 24, 32, 48, 128, 256)), ["sizes missing: 22, 64", "6 images, not 8"]),
            ("wrong order", dict(sizes=(16, 24, 22, 32, 48, 64, 128, 256)),
             ["images in the order 16, 24, 22, 32, 48, 64, 128, 256, not 16, 22, 24, 32, 48, 64, 128, 256"]),
            ("8-bit image", dict(eight_bit=(48,)), ["image 5 (48 pixels) has 8 bits per pixel, not 32"]),
            ("256 as a bitmap", dict(png=()), ["image 8 (256 pixels) is stored as a bitmap, not as PNG"]),
            ("16 as PNG", dict(png=(16, 256)), ["image 1 (16 pixels) is stored as PNG, not as a bitmap"]),
        ]
        for name, shape, messages in cases:
            with self.subTest(name), ScratchTree() as tree:
                icon = make_icon(tree, **shape)
                self.assertRejected(self.configure(tree, icon), f"QUENFOLD_ICON={icon} does not fit the launcher",
                                    *messages)

    def test_a_refusal_names_a_recipe_that_fits(self):
        with ScratchTree() as tree:
            done = self.configure(tree, make_icon(tree, sizes=(16, 32, 48, 256)))
            recipe = re.search(r"with ImageMagick: (convert art\.png .*? art\.ico)", " ".join(done.stderr.split()))
            self.assertIsNotNone(recipe, done.stderr)
            # Opaque artwork, which ImageMagick would otherwise store in fewer bits.
            subprocess.run(["convert", "-size", "300x300", "xc:#3366cc", str(tree / "art.png")], check=True)
            subprocess.run(recipe.group(1).split(), cwd=tree, check=True)
            done = self.configure(tree, tree / "art.ico")
            self.assertEqual(0, done.returncode, done.stderr)

    def test_not_an_icon(self):
        with ScratchTree() as tree:
            text = tree / "notes.ico"
            text.write_text("not an icon")
            self.assertRejected(self.configure(tree, text), "not an icon file that icotool can read")
            self.assertRejected(self.configure(tree, tree / "absent.ico"), "the file does not exist")


if __name__ == "__main__":
    unittest.main()
