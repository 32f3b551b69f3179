# The window tests run again under font sets other than this desktop's: each set is a
# fontconfig file that keeps only that set's font folders (the desktop's own matching
# rules still apply), given to the tests through FONTCONFIG_FILE before Qt reads any font.
# The file's folder is named after the family "Arial" must then draw with, so a set that
# did not take effect fails instead of passing in the desktop's fonts.
#   NAME  family for "Arial"  font folders...
set(VELORAND_FONT_SETS
  "DejaVu|DejaVu Sans|/usr/share/fonts/truetype/dejavu"
  "Liberation|Liberation Sans|/usr/share/fonts/truetype/liberation2|/usr/share/fonts/truetype/liberation"
  "URWBase35|Nimbus Sans|/usr/share/fonts/opentype/urw-base35")

foreach(font_set IN LISTS VELORAND_FONT_SETS)
  string(REPLACE "|" ";" fields "${font_set}")
  list(POP_FRONT fields name arial)
  set(folder "${PROJECT_BINARY_DIR}/fontsets/${arial}")
  set(dirs "")
  set(accepted "")
  foreach(dir IN LISTS fields)
    if(EXISTS "${dir}")
      string(APPEND dirs "  <dir>${dir}</dir>\n")
      string(APPEND accepted "    <acceptfont><glob>${dir}/*</glob></acceptfont>\n")
    endif()
  endforeach()
  if(dirs STREQUAL "")
    message(WARNING "Font set ${name}: none of its folders is installed (${fields}); its window tests are left out. "
                    "scripts/install-deps.sh installs them.")
    continue()
  endif()
  file(CONFIGURE OUTPUT "${folder}/fonts.conf" @ONLY CONTENT [[<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
@dirs@  <cachedir>@folder@/cache</cachedir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <selectfont>
@accepted@    <rejectfont><glob>*</glob></rejectfont>
  </selectfont>
</fontconfig>
]])
  list(APPEND VELORAND_FONT_SET_NAMES "${name}")
  set(VELORAND_FONT_SET_FILE_${name} "${folder}/fonts.conf")
endforeach()

# velorand_add_font_set_tests(TARGET FILTER): the target's tests matching the GoogleTest
# filter, once more under each font set, named FontSet<NAME>.<test>. (One variable only:
# this CMake's test discovery splits a list of them.)
function(velorand_add_font_set_tests target filter)
  foreach(name IN LISTS VELORAND_FONT_SET_NAMES)
    gtest_discover_tests(${target}
      TEST_PREFIX "FontSet${name}."
      TEST_FILTER "${filter}"
      DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "FONTCONFIG_FILE=${VELORAND_FONT_SET_FILE_${name}}")
  endforeach()
endfunction()
