# Perl LaTeX::Encode, one call per line.
#   latex_encode_peer.pl INPUT OUTPUT WARMUP
# Runs WARMUP untimed conversions, then one timed (reading and writing
# included, Perl's start-up and module load excluded), and prints
# "seconds <elapsed>".
use strict;
use warnings;
use LaTeX::Encode;
use Time::HiRes qw(time);

my ($in, $out, $warmup) = @ARGV;
$warmup //= 0;

sub convert {
    open(my $fh, '<:encoding(UTF-8)', $in) or die "cannot open $in: $!";
    open(my $oh, '>:encoding(UTF-8)', $out) or die "cannot open $out: $!";
    while (my $line = <$fh>) {
        print $oh latex_encode($line);
    }
    close $oh or die "cannot write $out: $!";
}

convert() for 1 .. $warmup;
my $t0 = time;
convert();
printf "seconds %.9f\n", time - $t0;
