# bash completion for pavlex-cli: commands, their options and paths. Nothing is asked of a
# server: names of categories, projects and folders are typed by hand.

_pavlex_cli()
{
    local cur prev words cword
    _init_completion -s || return

    local global_options="--server --user --password-stdin --ca-file --json --verbose --help
        --version"
    local commands="login logout permissions categories credits tags projects folders quota
        probe options upload encode profile audio-format trust watch status resume discard help"

    # The command is the first word that is neither an option nor an option's value.
    local command="" i word
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        case $word in
        --server | --user | --ca-file | --category | --project | --folder | --tag | \
            --credit | --description | --size | --retry | --attempts | --output | --select | --limit-rate | --jobs | --settle | --options-file | --run)
            ((i++))
            ;;
        --)
            break
            ;;
        -*) ;;
        *)
            command=$word
            break
            ;;
        esac
    done

    case $prev in
    --ca-file)
        _filedir 'pem|crt|cer'
        return
        ;;
    --output)
        _filedir -d
        return
        ;;
    --select)
        # The profiles' names ("pavlex-cli profile" lists them), which may hold spaces: each
        # is matched whole against what was typed without its quoting, and offered quoted
        # as the word was begun ("Pavlex\ Recommended", or inside the quote the user opened).
        local profiles=("Pavlex Recommended" "High" "Ultra") profile typed quote=""
        typed=$cur
        case $cur in
        \"* | \'*)
            quote=${cur:0:1}
            typed=${cur:1}
            ;;
        *) typed=${cur//\\/} ;;
        esac
        COMPREPLY=()
        for profile in "${profiles[@]}"; do
            [[ $profile == "$typed"* ]] || continue
            if [[ $quote ]]; then
                COMPREPLY+=("$profile")
            else
                COMPREPLY+=("$(printf '%q' "$profile")")
            fi
        done
        return
        ;;
    --server | --user | --category | --project | --folder | --tag | --credit | \
        --description | --size | --retry | --attempts | --limit-rate | --jobs | --settle)
        # A value of the user's own: nothing to offer.
        return
        ;;
    --run)
        # The unfinished runs, by the names of their journals.
        local state=${XDG_STATE_HOME:-$HOME/.local/state}/Orrindale/Pavlex/runs journal
        local ids=()
        for journal in "$state"/*.json; do
            [[ -e $journal ]] && ids+=("$(basename "$journal" .json)")
        done
        COMPREPLY=($(compgen -W "${ids[*]}" -- "$cur"))
        return
        ;;
    esac
    [[ $was_split ]] && return

    local command_options=""
    case $command in
    login) command_options="--remember" ;;
    credits | tags) command_options="--category" ;;
    folders) command_options="--project" ;;
    options) command_options="--with-do-not-encode" ;;
    upload)
        command_options="--media-library --category --credit --tag --project --folder
            --description --size --do-not-encode --preserve-original --retry --attempts --jobs
            --limit-rate"
        ;;
    encode) command_options="--output --size --preserve-original --retry --jobs" ;;
    profile) command_options="--select" ;;
    resume) command_options="--run --attempts --jobs --limit-rate" ;;
    discard) command_options="--run" ;;
    watch)
        command_options="--media-library --category --credit --tag --project --folder
            --description --size --do-not-encode --preserve-original --retry --attempts --jobs
            --limit-rate --output --settle --once --options-file"
        ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$global_options $command_options" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    case $command in
    "" | help)
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        ;;
    probe | options | upload | encode)
        _filedir
        ;;
    watch)
        _filedir -d
        ;;
    trust)
        _filedir 'pem|crt|cer'
        ;;
    audio-format)
        COMPREPLY=($(compgen -W "mp3 m4a" -- "$cur"))
        ;;
    esac
} &&
    complete -F _pavlex_cli pavlex-cli
