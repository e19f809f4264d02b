# What the program ships with besides its code: the deployment settings
# (.env) and the fonts. Used at configure time by runner/CMakeLists.txt and
# at install time by runner/deploy/install_assets.cmake, so both refuse the
# same things.

# The three families the interface draws with, as file patterns.
set(PLUMARIS_FONT_PATTERNS "Roboto-*.ttf" "MaterialIcons-Regular.ttf" "NotoColorEmoji.ttf")

# Sets <result> to an empty string when <path> is a readable .env that sets
# both backend keys, or to what is wrong with it.
function(plumaris_check_env_file path result)
  if(path STREQUAL "")
    set(${result} "no .env was given" PARENT_SCOPE)
    return()
  endif()
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    set(${result} "the .env ${path} does not exist" PARENT_SCOPE)
    return()
  endif()
  file(STRINGS "${path}" lines)
  foreach(key SUPABASE_URL SUPABASE_ANON_KEY)
    set(found OFF)
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*(export[ \t]+)?${key}[ \t]*=[ \t]*[^ \t\"']")
        set(found ON)
      elseif(line MATCHES "^[ \t]*(export[ \t]+)?${key}[ \t]*=[ \t]*[\"'][^\"']")
        set(found ON)
      endif()
    endforeach()
    if(NOT found)
      set(${result} "the .env ${path} sets no ${key}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} "" PARENT_SCOPE)
endfunction()

# Sets <files> to the font files of every family found in the first of
# <folders> that has it, and <missing> to the patterns found nowhere.
function(plumaris_collect_fonts files missing)
  set(found_files "")
  set(not_found "")
  foreach(pattern IN LISTS PLUMARIS_FONT_PATTERNS)
    set(hits "")
    foreach(folder IN LISTS ARGN)
      if(folder AND IS_DIRECTORY "${folder}")
        file(GLOB hits "${folder}/${pattern}")
        if(hits)
          break()
        endif()
      endif()
    endforeach()
    if(hits)
      list(APPEND found_files ${hits})
    else()
      list(APPEND not_found "${pattern}")
    endif()
  endforeach()
  set(${files} "${found_files}" PARENT_SCOPE)
  set(${missing} "${not_found}" PARENT_SCOPE)
endfunction()
