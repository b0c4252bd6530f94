/*
 * Holds the command line's vocabulary as constant data, with small constexpr functions that search
 * it, so it needs neither Qt nor any setup at run time. A command refers to its options by name in
 * one space-separated string; the walkers split that string and the lookups turn each name into
 * its row of the option table. Lookups run on positions, with the table's size meaning not found,
 * and the pointer versions turn that into null. A check at the end stops the build when a command
 * names an option the table lacks, which the walker that dereferences each lookup relies on. The
 * completion generator walks the same tables, so a change of a row reaches it too.
 */
#pragma once
// The command-line tool's commands and options, written once: the fast path
// reads them without Qt, the full tool parses by them, and its help and
// usage are made of them.
#include <cstddef>
#include <string_view>

// One row serves every command that takes the option, so its value text cannot differ between
// them: --size reads WxH here, though the synopsis of scope writes S for it. The views point at
// string literals and stay valid for the whole run.
struct CliOption {
    // Written with its dashes and compared whole, never by prefix, so --colour and --colours can
    // stand side by side.
    std::string_view name;
    // A short name for it ("-o"), or empty.
    std::string_view alias;
    // What its value stands for in the help; empty: a flag, without value.
    std::string_view value;
    // Being a flag is not stored but follows from the empty value text, so giving a flag a
    // placeholder turns it into an option that expects a value. The completion generator goes by
    // this too: it lists no flag among the options whose value it has nothing to offer for.
    bool Flag() const { return value.empty(); }
};

// Searched from the top, and the first match wins: a name or alias repeated further down would
// never be found, and nothing checks for that. The value text is more than help. The completion
// generator splits it at each bar and offers the parts made only of lower-case letters, digits and
// dashes: gpl|css|json|csv offers four words, GREY|none only none, and X,Y,W,H nothing. A
// placeholder for a number or a name therefore has to hold a capital.
inline constexpr CliOption CliOptions[] = {
    {"--resolution", "", "N"},
    {"--space", "", "S"},
    {"--region", "", "X,Y,W,H"},
    {"--region-a", "", "X,Y,W,H"},
    {"--region-b", "", "X,Y,W,H"},
    {"--cell", "", "C"},
    {"--colour", "", "#RRGGBB"},
    {"--output", "-o", "FILE"},
    {"--top", "", "K"},
    {"--scale", "", "S"},
    {"--cubes", "", ""},
    {"--size", "", "WxH"},
    {"--rotation", "", "X,Y,Z"},
    {"--fit", "", ""},
    {"--frame", "", ""},
    {"--legend", "", ""},
    {"--background", "", "GREY|none"},
    {"--compare", "", "B"},
    {"--difference", "", ""},
    {"--colours", "-k", "K"},
    {"--format", "", "gpl|css|json|csv"},
    {"--target", "", "T"},
    {"--outside", "", "T"},
    {"--gamut", "", "T"},
    {"--kind", "", "K"},
    {"--csv", "", ""},
    {"--double", "", ""},
    {"--within", "", "X,Y,W,H"},
};

// The option string is what the code searches; the synopsis and the description are plain text
// beside it. An option added to one of them has to be added to the others by hand, as no check
// compares them.
struct CliCommand {
    // The word typed straight after the program's name, matched exactly and in the same case.
    std::string_view name;
    // How many photos it takes.
    int photos;
    // The names of its options, separated by spaces.
    std::string_view options;
    // How it is called, as help and usage show it.
    std::string_view synopsis;
    // Already wrapped and indented, each line closed by its own newline, so it can be printed as
    // it stands.
    std::string_view description;
};

// The order of the rows is the order in which the completion offers the commands. The limits and
// defaults in these texts are prose that no code reads: the resolution's 50 and its range of 10 to
// 100 stand again as numbers in the fast path's IsPlainGrid and must be changed there as well.
// That path also asserts at compile time that grid takes --resolution, --space and exactly one
// photo. As an example of the cell formula, N = 50 with r = 1, g = 2, b = 3 gives (1 * 50 + 2) *
// 50 + 3 = 2603.
inline constexpr CliCommand CliCommands[] = {
    {"grid", 1, "--resolution --space --region",
     "  kelvaro-cli grid PHOTO [--resolution N] [--space S] [--region X,Y,W,H]\n",
     "      Decodes PHOTO as Kelvaro does (EXIF orientation applied) and counts\n"
     "      its pixels into an N x N x N grid of the RGB cube (N from 10 to 100,\n"
     "      default 50). Prints CSV: the header cell,r,g,b,pixels,share and one\n"
     "      row per cell holding at least one pixel, in cell-number order, where\n"
     "      cell = (r * N + g) * N + b, r, g and b are the axis indices, pixels\n"
     "      the raw count and share the cell's share in ten-thousandths\n"
     "      (truncated; cells with share 0 are not drawn by Kelvaro).\n"
     "      With --region only the W x H pixels from column X, row Y count, and\n"
     "      the shares are of their total; the region must lie inside the photo.\n"
     "      With --space hsv, lab (CIELAB), oklab, lch (CIE LCh) or oklch the\n"
     "      grid cuts that colour space instead of the RGB cube (--space rgb,\n"
     "      the default), and the columns are named after its axes: cell,h,s,v,\n"
     "      cell,l,a,b or cell,l,c,h. In lch and oklch lightness, chroma and hue\n"
     "      each take N equal steps: chroma from 0 to 210 (Oklch 0.47), which\n"
     "      holds every colour of Rec. 2020, the outermost ring holding the\n"
     "      colours beyond too (their pixels are counted on stderr); hue from 0\n"
     "      degrees along +a, cell k holding hues from k x 360/N to (k+1) x 360/N.\n"},
    {"mask", 1, "--cell --colour --outside --kind --within --region --resolution --space --output",
     "  kelvaro-cli mask PHOTO (--cell C | --colour #RRGGBB | --outside T\n"
     "                   | --kind K --within X,Y,W,H [--region X,Y,W,H]) ...\n"
     "                   [--resolution N] [--space S] -o MASK.png\n",
     "      Writes a greyscale PNG the size of the decoded photo: white where a\n"
     "      pixel's cell at resolution N (default 50) is one of the cells C,\n"
     "      black elsewhere. The cells are the numbers of the grid's cell column\n"
     "      in the same colour space (--space); --colour names the cell that\n"
     "      holds a colour of the photo (its values in the file, as the main\n"
     "      window's readout gives them), as a click on that pixel marks it.\n"
     "      Both may come more than once. With --outside T the pixels outside\n"
     "      the gamut of T (as gamut judges them) are white too. With --kind K\n"
     "      --within X,Y,W,H the pixels are white whose colour is that of a\n"
     "      pixel with a point of scope K (as scope -o draws it, of the region\n"
     "      with --region) in that rectangle of the scope's picture; a point\n"
     "      is in where the centre of its bin is (on the histogram, however\n"
     "      high): what a rectangle dragged on that scope marks. The picture\n"
     "      is taken at 1x with the waveforms' 256 columns, the vectorscope's\n"
     "      plane Oklab's with --space oklab or oklch.\n"},
    {"cells", 1, "--resolution --space --region --top",
     "  kelvaro-cli cells PHOTO [--resolution N] [--space S] [--region X,Y,W,H]\n"
     "                    [--top K]\n",
     "      Prints the table of cells as CSV, largest share first (among equal\n"
     "      shares the lower cell number first), only cells holding a pixel:\n"
     "      drawn,mean,cell,AXIS1,AXIS2,AXIS3,pixels,share,running. drawn is the\n"
     "      colour its shape is drawn in, mean the mean colour of its pixels\n"
     "      (#RRGGBB), the three axis columns (R,G,B; H,S,V; L,a,b) the range of\n"
     "      each axis the cell holds, pixels the raw count, share its percentage\n"
     "      of the pixels counted and running the sum of shares down to it, both\n"
     "      with four decimals. --top K prints only the first K rows.\n"},
    {"gamut", 1, "--target --region",
     "  kelvaro-cli gamut PHOTO --target T [--region X,Y,W,H]\n",
     "      Judges every pixel's real colour (through the photo's profile) against\n"
     "      the gamut of T: srgb, display-p3, adobe-rgb, rec2020 or the path of\n"
     "      an ICC profile (RGB or CMYK), converted relative colorimetric. A\n"
     "      pixel is outside where a channel of T's linear RGB lies below\n"
     "      -1/2048 or above 1 + 1/2048 (for a CMYK or table profile: where\n"
     "      LittleCMS's gamut check says so). Prints CSV: the header\n"
     "      target,pixels,outside,share_outside,mean_deltaE00,max_deltaE00 and\n"
     "      one row: T's name, the pixels judged, those outside, their share in\n"
     "      percent, and the mean and largest CIEDE2000 distance between such a\n"
     "      pixel's colour and what T reproduces of it (clipped), each with two\n"
     "      decimals (mean 0.00 when no pixel is outside). With --region only\n"
     "      the W x H pixels from column X, row Y are judged.\n"},
    {"render", 1, "--output --resolution --space --scale --cubes --size --rotation --fit --frame --legend --background --compare --difference --gamut",
     "  kelvaro-cli render PHOTO -o OUT.png [--resolution N] [--space S] [--scale S]\n"
     "                     [--cubes] [--size WxH] [--rotation X,Y,Z] [--fit] [--frame]\n"
     "                     [--legend] [--background GREY|none] [--compare B [--difference]]\n"
     "                     [--gamut T]\n",
     "      Draws the 3D colour distribution of PHOTO as the 3D window does and\n"
     "      saves it as a PNG: spheres (or cubes with --cubes) at resolution N\n"
     "      (default 50), shape scale S from 0 to 100 (default 50), an image of\n"
     "      W x H pixels (default 1188x900), turned by X, Y and Z degrees about\n"
     "      the three axes (default 0,0,0), in the colour space of --space.\n"
     "      As the 3D window's View menu would: --fit sets the distance at which\n"
     "      the whole box stays in view at every rotation, --frame draws the\n"
     "      box's edges and the axis names, --legend the share of three sizes of\n"
     "      shape in the bottom left corner; their letters are twice as large\n"
     "      from 1350 rows, three times from 2250 and so on, as in the window's\n"
     "      pictures at twice and four times its size. The background is white,\n"
     "      or the grey GREY (0 black to 255 white), or with --background none\n"
     "      nothing at all (transparent where no shape is). It needs OpenGL 3.3,\n"
     "      but no display:\n"
     "      Mesa's software OpenGL through EGL serves on a server or over ssh.\n"
     "      With --compare B it draws PHOTO (A) against B as View > Comparison\n"
     "      does: \"A and B\", each cell solid at A's share and outlined at B's,\n"
     "      or with --difference each sized by the difference of the shares,\n"
     "      solid where A has more and outlined where B has more.\n"
     "      With --gamut T (a target as gamut takes it) and --space lab, oklab,\n"
     "      lch or oklch it draws the outline of T's gamut over the shapes, as\n"
     "      View > Gamut does: the six faces of an RGB target's cube as a grid\n"
     "      of lines; for a CMYK or table profile the surface it reaches (what\n"
     "      it reproduces of the most chroma asked at each lightness and hue).\n"},
    {"compare", 2, "--resolution --space --region-a --region-b",
     "  kelvaro-cli compare A B [--resolution N] [--space S] [--region-a X,Y,W,H]\n"
     "                      [--region-b X,Y,W,H]\n",
     "      Counts two photos into the same grid and prints CSV: the header\n"
     "      cell,<axes>,pixels_a,share_a,pixels_b,share_b and a row for every\n"
     "      cell occupied in A or in B, in cell-number order (axes, pixels and\n"
     "      shares as grid gives them), then the line\n"
     "      # intersection=NN.NN% deltaE00=N.NN\n"
     "      The intersection is the sum over the cells of the smaller of the two\n"
     "      shares (exact, not the truncated ten-thousandths), in percent: 100\n"
     "      for the same distribution. deltaE00 is the CIEDE2000 difference of\n"
     "      the two photos' mean colours: each channel's mean of the pixels as\n"
     "      shown (in sRGB), taken to CIELAB (D65). --region-a and --region-b\n"
     "      count a region of A or of B alone.\n"},
    {"palette", 1, "--colours --region --format",
     "  kelvaro-cli palette PHOTO [-k K] [--region X,Y,W,H] [--format gpl|css|json|csv]\n",
     "      The photo's K main colours (2 to 16, default 6), as View > Main\n"
     "      colours finds them: weighted k-means in Oklab over the photo's\n"
     "      distinct colours, each weighted by its pixels, seeded by k-means++\n"
     "      from fixed seeds, plainly and greedily (the best of 8 runs), and\n"
     "      refined until no colour changes cluster, so the same photo gives\n"
     "      the same palette anywhere.\n"
     "      Each colour is its cluster's mean brought into sRGB; largest share\n"
     "      first. A photo of fewer distinct colours gives one each. CSV (the\n"
     "      default): swatch,hex,r,g,b,pixels,share,L,C,h (share 0 to 1; L, C\n"
     "      and h in Oklch, h in degrees); gpl: a GIMP palette; css: custom\n"
     "      properties --colour-N and --colour-N-share; json: the same fields.\n"},
    {"scope", 1, "--kind --region --size --space --csv --output --double",
     "  kelvaro-cli scope PHOTO --kind K [--region X,Y,W,H] [--size S] [--space S]\n"
     "                    (--csv | -o OUT.png [--double])\n",
     "      Counts the pixels of PHOTO (or of the region) into the bins of a\n"
     "      scope. With --csv it prints them, one row per occupied bin in\n"
     "      ascending order of its first columns; with -o it draws the scope\n"
     "      as the Scopes window does (512 x 512 pixels, the waveforms and the\n"
     "      histogram 768 x 512; twice that with --double) and saves it as PNG.\n"
     "      K is one of:\n"
     "      vectorscope  a,b,pixels: floor(a*) and floor(b*) of the real colour\n"
     "                   in CIELAB D65, in -128..127 (beyond: the edge bins);\n"
     "                   with --space oklab or oklch Oklab's a and b in bins\n"
     "                   of 0.004, each bin's low edge;\n"
     "      ycbcr        cb,cr,pixels: Rec. 709 Cb and Cr of the file's 8-bit\n"
     "                   values, full range, rounded;\n"
     "      waveform     column,luma,pixels: column floor(x S / width) of S\n"
     "                   (--size, default 256), Rec. 709 Y' of the file's\n"
     "                   values, rounded;\n"
     "      lightness    column,lightness,pixels: the same columns, L* of the\n"
     "                   real colour rounded, 0 to 100;\n"
     "      parade       channel,column,value,pixels: R, G and B, each value\n"
     "                   in its column as the waveform's (drawn side by side);\n"
     "      overlay      the same bins, the three channels drawn over each other;\n"
     "      histogram    channel,value,pixels: R, G, B (the file's values) and\n"
     "                   L (L* of the real colour rounded, 0 to 100);\n"
     "      chromaticity x,y,pixels: the CIE 1931 xy of the real colour in bins\n"
     "                   of 0.005 (each bin's low edge; black, which has none,\n"
     "                   at D65's white as the greys).\n"},
    {"info", 1, "",
     "  kelvaro-cli info PHOTO\n",
     "      Prints what the photo file is, a line each: its format, its size as\n"
     "      shown (turned upright), the bits of a sample in the file, the\n"
     "      orientation that was applied to its pixels (as EXIF numbers it, 1\n"
     "      upright to 8; for HEIF and AVIF the one their irot and imir boxes\n"
     "      give), and its colour profile (\"Display P3\", \"sRGB\", \"no profile:\n"
     "      sRGB assumed\", why a profile cannot be used, a CMYK profile that\n"
     "      was converted to sRGB, ...).\n"}
};

// Closes with an empty line, so whatever is printed next starts as a paragraph of its own.
inline constexpr std::string_view CliHelpIntro =
    "kelvaro-cli: the colour analyses of Kelvaro without its windows.\n"
    "\n";

// The exit codes named here are a contract with scripts, kept in several places: BadArguments
// gives 2, a photo that cannot be loaded gives 1, and the fast path returns 1 itself when its CSV
// cannot be written. The rule on regular files is likewise kept by the fast path, which hands a
// pipe or a device on without reading it.
inline constexpr std::string_view CliHelpEnd =
    "Photos: JPEG, PNG, BMP, GIF, WebP, TIFF, HEIF (HEIC) and AVIF, JPEG XL and\n"
    "camera RAW files of every ending LibRaw reads, .raw included (developed\n"
    "with the camera's white balance into sRGB). Samples of more than 8 bits\n"
    "are rounded to 8. RGB counts the file's own values; HSV, CIELAB and Oklab\n"
    "place each pixel by its real colour, as the photo's colour profile gives\n"
    "it (no profile: sRGB; a grey profile: a grey of its lightness). A CMYK\n"
    "JPEG with a CMYK profile is converted into sRGB through it, and those\n"
    "values are counted. A file whose data ends before its last row is\n"
    "truncated (exit 1).\n"
    "\n"
    "Only regular files are read: a device or a pipe is refused at once, and\n"
    "a file no reader knows by its first 64 KiB or its name before the rest\n"
    "is read. A PNG is written only as a regular file or a new name (a link is\n"
    "followed to the file or new name it ends at; a device, a pipe, a folder\n"
    "or links in a circle are refused, exit 1), never over a file whose mode\n"
    "protects it, and complete or not at all.\n"
    "\n"
    "Exit codes: 0 done, 1 the photo could not be read or drawn, or the output\n"
    "could not be written, 2 bad arguments (a region outside the photo, or a\n"
    "target that is no RGB or CMYK profile, too).\n";

// Where the name is in its table, or the table's size. The checks at compile
// time go by these: GCC cannot compare a table's address with null there
// when null checks are kept (as -fsanitize=undefined keeps them).
inline constexpr std::size_t CliOptionIndex(std::string_view name) {
    // Counts up from the first row, so the result can be used as an index only after it has been
    // compared with the table's size.
    std::size_t i = 0;
    // The bound is tested first, so no row past the end is read. A row matches by its long name or
    // its alias: -o stops at the row of --output. Empty aliases are passed over on purpose, since
    // an empty name would otherwise equal the empty alias of the first row and be taken for
    // --resolution.
    while (i < std::size(CliOptions) && CliOptions[i].name != name &&
           (CliOptions[i].alias.empty() || CliOptions[i].alias != name))
        ++i;
    // A long name and its alias give the same position, so callers need not know which of the two
    // was typed.
    return i;
}

// The same search for commands, which have no aliases: grid gives 0 and mask 1, while Mask, --help
// or an empty word run through to the table's size.
inline constexpr std::size_t CliCommandIndex(std::string_view name) {
    std::size_t i = 0;
    // The order of the two conditions matters: the bound has to fail before the row behind the
    // last one is looked at.
    while (i < std::size(CliCommands) && CliCommands[i].name != name)
        ++i;
    return i;
}

// Takes a long name or an alias and gives null for an unknown one. The pointer leads into the
// table itself, so it is not the caller's to free and stays valid for the whole run.
inline constexpr const CliOption* FindCliOption(std::string_view name) {
    const std::size_t i = CliOptionIndex(name);
    // The address is formed only for a position inside the table; the not-found value would point
    // just past the last row.
    return i < std::size(CliOptions) ? &CliOptions[i] : nullptr;
}

// Null for an unknown word, so a word typed by the user has to be tested before use. The fast path
// dereferences the result for grid directly, but inside a static_assert, where a null would stop
// the build.
inline constexpr const CliCommand* FindCliCommand(std::string_view name) {
    const std::size_t i = CliCommandIndex(name);
    return i < std::size(CliCommands) ? &CliCommands[i] : nullptr;
}

// Calls f with the name of each option the command takes.
template <typename F>
constexpr void ForEachCliOptionName(const CliCommand& command, F f) {
    // A view that shrinks from the front while the table's string stays untouched. The names
    // handed to f are slices of that string, so f may keep them without copying. A command with an
    // empty string, as info has, makes no call.
    std::string_view rest = command.options;
    while (!rest.empty()) {
        // In "--kind --region" the first space is at 6: f gets the six characters --kind, and the
        // rest starts at 7 with --region. Exactly one space has to separate the names, as a second
        // one would hand f an empty name.
        const std::size_t space = rest.find(' ');
        f(rest.substr(0, space));
        // The last name has no space behind it, and npos has to be caught here: npos + 1 wraps to
        // 0, which would leave the rest as it was and repeat that name without end.
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
}

// Calls f with each option the command takes.
template <typename F>
constexpr void ForEachCliOption(const CliCommand& command, F f) {
    // Dereferences the lookup without a test for null. That holds for the rows of CliCommands
    // because the static_assert at the end has looked up each of their names; a CliCommand built
    // elsewhere has no such guarantee.
    ForEachCliOptionName(command, [&](std::string_view name) { f(*FindCliOption(name)); });
}

// Compares with the names as the command's string spells them and does not resolve aliases: mask
// takes --output, yet asking for -o gives false. An unknown command gives false as well.
inline constexpr bool CliCommandTakes(std::string_view command, std::string_view option) {
    const std::size_t c = CliCommandIndex(command);
    bool takes = false;
    // Guards the index, since an unknown command's position is the table's size.
    if (c < std::size(CliCommands))
        ForEachCliOptionName(CliCommands[c], [&](std::string_view name) { takes = takes || name == option; });
    // The walk cannot be left early, so the answer is gathered in a captured variable, and the
    // names after a match leave it true.
    return takes;
}

// Every option a command names is in the table of options.
inline constexpr bool CliOptionsAreKnown() {
    // Starts true and can only fall to false, so one unknown name in any command decides the
    // result.
    bool known = true;
    // An empty name, as a doubled space produces, matches no row and fails here too, so the check
    // also guards the spacing between names. An option that no command names goes unnoticed.
    for (const CliCommand& command : CliCommands)
        ForEachCliOptionName(command,
                             [&](std::string_view name) { known = known && CliOptionIndex(name) < std::size(CliOptions); });
    return known;
}
// Evaluated wherever this header is included, so a misspelt option in a command's string stops the
// build instead of becoming a null pointer in ForEachCliOption.
static_assert(CliOptionsAreKnown());
