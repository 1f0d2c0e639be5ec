#!/bin/bash
# The tiles of a `varnelo-cli dem --plan` as a Slurm job array: one array task per line of
# jobs.txt. DIR must be on a file system that every node sees at the same path, and
# varnelo-cli installed at the same path on each (the lines name both).
#
#   varnelo-cli dem tiles/*.las --classes 2 --resolution 1 --plan /shared/dem
#   sbatch --array=1-$(wc -l < /shared/dem/jobs.txt)%64 scripts/dem-slurm.sh /shared/dem
#   # when the array is done:
#   varnelo-cli dem --merge /shared/dem -o dem.tif
#
#SBATCH --job-name=varnelo-dem
#SBATCH --cpus-per-task=2
#SBATCH --mem=1G
#SBATCH --time=00:30:00
set -euo pipefail
dir=${1:?usage: sbatch --array=1-N dem-slurm.sh DIR}
# Array task k runs line k of the job list as it is.
line=$(sed -n "${SLURM_ARRAY_TASK_ID}p" "$dir/jobs.txt")
exec bash -c "$line"
